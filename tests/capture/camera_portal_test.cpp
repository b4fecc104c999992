// The camera portal as desktops run it: the real xdg-desktop-portal and its permission store in
// a private PipeWire session (each such test runs again in a child process that uses the
// session, see pipewire_session.h), whose access dialog gives the answer the test chose; and
// stand-ins for portals that are missing or fail, on a private bus.
#include "capture/camera_portal.h"

#include <QDBusConnection>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/camera_portal_session.h"
#include "support/event_loop.h"
#include "support/pipewire_remote.h"
#include "support/pipewire_session.h"
#include "support/private_bus.h"
#include "support/rerun_in_child.h"
#include "support/stand_in_portal.h"

namespace {

using namespace std::chrono_literals;
using Answer = CameraPortal::Answer;
using DialogAnswer = CameraPortalSession::Dialog::Answer;

constexpr std::chrono::milliseconds kChildTimeout = 90s;
// Long enough for the portal to start, short enough that a hang fails the test quickly.
constexpr std::chrono::milliseconds kAnswerTimeout = 20s;

const char *nameOf(Answer answer)
{
    switch (answer) {
    case Answer::Granted:
        return "Granted";
    case Answer::Denied:
        return "Denied";
    case Answer::NoCamera:
        return "NoCamera";
    case Answer::NoPortal:
        return "NoPortal";
    case Answer::Failed:
        return "Failed";
    }
    return "?";
}

// A request's outcome; shared with its callback, so that an answer that comes after the test
// gave up lands somewhere alive.
using Awaited = std::shared_ptr<std::optional<CameraPortal::Outcome>>;

Awaited startRequest(CameraPortal &portal)
{
    auto awaited = std::make_shared<std::optional<CameraPortal::Outcome>>();
    portal.requestAccess([awaited](CameraPortal::Outcome outcome) {
        EXPECT_FALSE(awaited->has_value()) << "a request is answered once";
        *awaited = std::move(outcome);
    });
    return awaited;
}

::testing::AssertionResult answered(const Awaited &awaited,
                                    std::chrono::milliseconds timeout = kAnswerTimeout)
{
    if (waitUntil([&] { return awaited->has_value(); }, timeout))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no answer within " << timeout.count() << " ms";
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

VirtualCamera::Setup portalCamera()
{
    VirtualCamera::Setup setup;
    setup.name = "PortalCam";
    setup.size = {640, 480};
    return setup;
}

const VirtualCamera::Setup kCamera = portalCamera();

// A client connection of its own to a private bus, dropped at the end.
class BusClient {
public:
    explicit BusClient(const QString &address)
        : connection(QDBusConnection::connectToBus(address, nextName()))
    {
    }
    ~BusClient() { QDBusConnection::disconnectFromBus(connection.name()); }
    BusClient(const BusClient &) = delete;
    BusClient &operator=(const BusClient &) = delete;

    QDBusConnection connection;

private:
    static QString nextName()
    {
        static int count = 0;
        return QStringLiteral("camera portal test %1").arg(++count);
    }
};

struct DialogRow {
    DialogAnswer dialog;
    Answer answer;
    const char *why;
};

void PrintTo(const DialogRow &row, std::ostream *out)
{
    *out << row.why;
}

class CameraPortalDialogTest : public ::testing::TestWithParam<DialogRow> {};

} // namespace

// The whole request on the real portal, for each answer of the user. A granted remote is a
// working PipeWire connection (through which the session manager shows the app the camera);
// only the granted one comes with a remote.
TEST_P(CameraPortalDialogTest, TheUsersAnswerDecidesAndOnlyAGrantHandsOverARemote)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kChildTimeout);
    if (const std::string missing = CameraPortalSession::missing(); !missing.empty())
        GTEST_SKIP() << "the camera portal cannot run here: " << missing;
    const DialogRow row = GetParam();
    SCOPED_TRACE(row.why);
    VirtualCamera camera(kCamera);
    ASSERT_TRUE(camera.isRunning()) << camera.failure();
    CameraPortalSession session({row.dialog});
    ASSERT_TRUE(session.isRunning()) << session.failure();

    CameraPortal portal; // on the session bus, as in the app
    const Awaited awaited = startRequest(portal);
    EXPECT_TRUE(portal.isRequesting());
    ASSERT_TRUE(answered(awaited)) << session.output();
    CameraPortal::Outcome &outcome = **awaited;
    EXPECT_FALSE(portal.isRequesting());
    EXPECT_STREQ(nameOf(outcome.answer), nameOf(row.answer))
        << outcome.reason.toStdString() << session.output();
    EXPECT_EQ(outcome.version, 1u);
    EXPECT_EQ(session.dialogs(), std::vector<std::string>{""})
        << "one dialog, for an app outside a sandbox";
    if (row.answer != Answer::Granted) {
        EXPECT_FALSE(outcome.remote.isValid());
        return;
    }
    ASSERT_TRUE(outcome.remote.isValid());
    const RemoteVideoSources seen =
        videoSourcesThroughRemote(outcome.remote.release(), kCamera.name);
    ASSERT_TRUE(seen.connected) << seen.error;
    EXPECT_EQ(seen.names, std::vector<std::string>{kCamera.name}) << seen.error;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CameraPortalDialogTest,
    ::testing::Values(DialogRow{DialogAnswer::Allow, Answer::Granted, "the user allows it"},
                      DialogRow{DialogAnswer::Deny, Answer::Denied, "the user refuses"},
                      DialogRow{DialogAnswer::Cancel, Answer::Denied,
                                "the user closes the dialog"}),
    [](const ::testing::TestParamInfo<DialogRow> &info) {
        switch (info.param.dialog) {
        case DialogAnswer::Allow:
            return "Allow";
        case DialogAnswer::Deny:
            return "Deny";
        case DialogAnswer::Cancel:
            return "Cancel";
        }
        return "Other";
    });

// Without a camera the portal says so, and the user is not asked for nothing.
TEST(CameraPortalTest, WithoutACameraTheUserIsNotAsked)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kChildTimeout);
    if (const std::string missing = CameraPortalSession::missing(); !missing.empty())
        GTEST_SKIP() << "the camera portal cannot run here: " << missing;
    CameraPortalSession session;
    ASSERT_TRUE(session.isRunning()) << session.failure();

    CameraPortal portal;
    const Awaited awaited = startRequest(portal);
    ASSERT_TRUE(answered(awaited)) << session.output();
    EXPECT_STREQ(nameOf((*awaited)->answer), "NoCamera") << (*awaited)->reason.toStdString();
    EXPECT_EQ((*awaited)->version, 1u);
    EXPECT_FALSE((*awaited)->remote.isValid());
    drainMainQueue();
    EXPECT_TRUE(session.dialogs().empty());
}

// The time limit is for the portal's calls, not for the user, who may take as long as they
// like: a dialog answered well after the limit still grants access.
TEST(CameraPortalTest, TheUsersDialogHasNoTimeLimit)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kChildTimeout);
    if (const std::string missing = CameraPortalSession::missing(); !missing.empty())
        GTEST_SKIP() << "the camera portal cannot run here: " << missing;
    VirtualCamera camera(kCamera);
    ASSERT_TRUE(camera.isRunning()) << camera.failure();
    CameraPortalSession session({DialogAnswer::Allow, 1500ms});
    ASSERT_TRUE(session.isRunning()) << session.failure();

    CameraPortal portal(QDBusConnection::sessionBus(), 300ms);
    const Awaited awaited = startRequest(portal);
    ASSERT_TRUE(answered(awaited)) << session.output();
    EXPECT_STREQ(nameOf((*awaited)->answer), "Granted") << (*awaited)->reason.toStdString();
    EXPECT_TRUE((*awaited)->remote.isValid());
}

// A portal that goes while its dialog is open (it crashed) ends the request at once instead of
// leaving it waiting for an answer that never comes.
TEST(CameraPortalTest, APortalThatLeavesDuringTheDialogEndsTheRequest)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kChildTimeout);
    if (const std::string missing = CameraPortalSession::missing(); !missing.empty())
        GTEST_SKIP() << "the camera portal cannot run here: " << missing;
    VirtualCamera camera(kCamera);
    ASSERT_TRUE(camera.isRunning()) << camera.failure();
    CameraPortalSession session({DialogAnswer::Allow, 60s});
    ASSERT_TRUE(session.isRunning()) << session.failure();

    CameraPortal portal;
    const Awaited awaited = startRequest(portal);
    ASSERT_TRUE(waitUntil([&] { return !session.dialogs().empty(); })) << session.output();
    session.stopPortal();
    ASSERT_TRUE(answered(awaited, 5s));
    EXPECT_STREQ(nameOf((*awaited)->answer), "Failed");
    EXPECT_TRUE(contains((*awaited)->reason.toStdString(), "left the bus"))
        << (*awaited)->reason.toStdString();
}

// An app that stops asking (its portal object goes) takes its dialog away, and hears nothing.
TEST(CameraPortalTest, APortalObjectThatGoesClosesItsDialogAndIsNotCalledBack)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kChildTimeout);
    if (const std::string missing = CameraPortalSession::missing(); !missing.empty())
        GTEST_SKIP() << "the camera portal cannot run here: " << missing;
    VirtualCamera camera(kCamera);
    ASSERT_TRUE(camera.isRunning()) << camera.failure();
    CameraPortalSession session({DialogAnswer::Allow, 60s});
    ASSERT_TRUE(session.isRunning()) << session.failure();

    auto portal = std::make_unique<CameraPortal>();
    const Awaited awaited = startRequest(*portal);
    ASSERT_TRUE(waitUntil([&] { return !session.dialogs().empty(); })) << session.output();
    portal.reset();
    EXPECT_TRUE(waitUntil([&] { return !session.closedDialogs().empty(); })) << session.output();
    drainMainQueue();
    EXPECT_FALSE(awaited->has_value());
}

// Where no portal offers the camera, the app connects to PipeWire directly: nothing owns the
// portal's name, its owner has no camera interface, or there is no bus at all. The answer
// comes after the call returns, even when it is known at once.
TEST(CameraPortalTest, WithoutACameraPortalTheAnswerIsNoPortal)
{
    PrivateBus bus(PrivateBus::Kind::session);
    ASSERT_TRUE(bus.isRunning()) << bus.failure();
    struct Row {
        std::optional<StandInPortal::Behaviour> portal;
        bool connected;
        const char *why;
    };
    for (const Row &row : {
             Row{std::nullopt, true, "no portal on the bus"},
             Row{StandInPortal::Behaviour::WithoutCamera, true, "a portal without cameras"},
             Row{std::nullopt, false, "no bus"},
         }) {
        SCOPED_TRACE(row.why);
        std::optional<StandInPortal> standIn;
        if (row.portal) {
            standIn.emplace(bus.address(), *row.portal);
            ASSERT_TRUE(standIn->isRunning());
        }
        BusClient client(row.connected ? bus.address() : QStringLiteral("unix:path=/nonexistent"));
        ASSERT_EQ(client.connection.isConnected(), row.connected);
        CameraPortal portal(client.connection);
        const Awaited awaited = startRequest(portal);
        EXPECT_FALSE(awaited->has_value()) << "not before the call returns";
        ASSERT_TRUE(answered(awaited, 5s));
        EXPECT_STREQ(nameOf((*awaited)->answer), "NoPortal") << (*awaited)->reason.toStdString();
        EXPECT_FALSE((*awaited)->reason.isEmpty());
        EXPECT_FALSE((*awaited)->remote.isValid());
    }
}

// A portal that hangs (it owns the name but answers nothing, or stops answering at the access
// request) fails the request when the call's time limit passes; the app does not hang with it.
TEST(CameraPortalTest, APortalThatDoesNotAnswerFailsAfterTheTimeLimit)
{
    PrivateBus bus(PrivateBus::Kind::session);
    ASSERT_TRUE(bus.isRunning()) << bus.failure();
    struct Row {
        StandInPortal::Behaviour portal;
        std::vector<QString> calls; // what the request got to
        const char *why;
    };
    for (const Row &row : {
             Row{StandInPortal::Behaviour::Silent, {"GetAll"}, "silent from the start"},
             Row{StandInPortal::Behaviour::SilentOnAccess,
                 {"GetAll", "AccessCamera"},
                 "silent at the access request"},
         }) {
        SCOPED_TRACE(row.why);
        StandInPortal standIn(bus.address(), row.portal);
        ASSERT_TRUE(standIn.isRunning());
        BusClient client(bus.address());
        CameraPortal portal(client.connection, 300ms);
        const Awaited awaited = startRequest(portal);
        ASSERT_TRUE(answered(awaited, 5s));
        EXPECT_STREQ(nameOf((*awaited)->answer), "Failed");
        EXPECT_TRUE(contains((*awaited)->reason.toStdString(), "did not answer within 300 ms"))
            << (*awaited)->reason.toStdString();
        EXPECT_EQ(standIn.calls(), row.calls);
    }
}

// One request at a time: a second one while the first runs is refused, and the first goes on.
TEST(CameraPortalTest, ASecondRequestWhileOneRunsIsRefused)
{
    PrivateBus bus(PrivateBus::Kind::session);
    ASSERT_TRUE(bus.isRunning()) << bus.failure();
    StandInPortal standIn(bus.address(), StandInPortal::Behaviour::Silent);
    ASSERT_TRUE(standIn.isRunning());
    BusClient client(bus.address());
    CameraPortal portal(client.connection, 500ms);

    const Awaited first = startRequest(portal);
    const Awaited second = startRequest(portal);
    ASSERT_TRUE(answered(second, 5s));
    EXPECT_STREQ(nameOf((*second)->answer), "Failed");
    EXPECT_FALSE(first->has_value());
    EXPECT_TRUE(portal.isRequesting());
    ASSERT_TRUE(answered(first, 5s));
    EXPECT_TRUE(contains((*first)->reason.toStdString(), "did not answer"));
}
