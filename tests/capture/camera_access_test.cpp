// The app's access to cameras, decided by the real camera portal (xdg-desktop-portal with its
// permission store, in a private PipeWire session: each such test runs again in a child process
// that uses the session), whose access dialog gives the answer the test chose; or without a
// portal, and with one that hangs, on a private bus.
#include "capture/camera_access.h"

#include <QDBusConnection>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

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
using State = CameraAccess::State;
using DialogAnswer = CameraPortalSession::Dialog::Answer;

constexpr std::chrono::milliseconds kChildTimeout = 90s;
constexpr std::chrono::milliseconds kAnswerTimeout = 20s;

const char *nameOf(State state)
{
    switch (state) {
    case State::Undecided:
        return "Undecided";
    case State::Granted:
        return "Granted";
    case State::Denied:
        return "Denied";
    case State::NoCamera:
        return "NoCamera";
    case State::Failed:
        return "Failed";
    }
    return "?";
}

// What the callbacks of requests heard; shared with them, so that a late one lands somewhere
// alive.
using Heard = std::shared_ptr<std::vector<State>>;

Heard startRequest(CameraAccess &access, const QDBusConnection &bus,
                   const Heard &heard = std::make_shared<std::vector<State>>())
{
    access.request(bus, [heard](State state) { heard->push_back(state); });
    return heard;
}

::testing::AssertionResult hears(const Heard &heard, std::size_t count,
                                 std::chrono::milliseconds timeout = kAnswerTimeout)
{
    if (waitUntil([&] { return heard->size() >= count; }, timeout) && heard->size() == count)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << heard->size() << " answers instead of " << count
                                         << " within " << timeout.count() << " ms";
}

std::string text(const QString &string)
{
    return string.toStdString();
}

VirtualCamera::Setup accessCamera()
{
    VirtualCamera::Setup setup;
    setup.name = "AccessCam";
    setup.size = {640, 480};
    return setup;
}

const VirtualCamera::Setup kCamera = accessCamera();

} // namespace

// Granted through the portal: every caller of the one request hears it, the dialog is shown
// once, and each source gets a remote of its own that works on its own (one closed, the other
// still connects and shows the camera). A decision stands: later requests do not ask again.
TEST(CameraAccessTest, AGrantIsAskedOnceAndGivesEachSourceARemoteOfItsOwn)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kChildTimeout);
    if (const std::string missing = CameraPortalSession::missing(); !missing.empty())
        GTEST_SKIP() << "the camera portal cannot run here: " << missing;
    VirtualCamera camera(kCamera);
    ASSERT_TRUE(camera.isRunning()) << camera.failure();
    CameraPortalSession session;
    ASSERT_TRUE(session.isRunning()) << session.failure();

    CameraAccess access;
    EXPECT_STREQ(nameOf(access.state()), "Undecided");
    EXPECT_EQ(access.newRemoteFd(), std::nullopt) << "no access before it is decided";
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const Heard heard = startRequest(access, bus);
    startRequest(access, bus, heard);
    EXPECT_TRUE(heard->empty()) << "not before the call returns";
    ASSERT_TRUE(hears(heard, 2)) << session.output();
    EXPECT_STREQ(nameOf(heard->at(0)), "Granted");
    EXPECT_STREQ(nameOf(heard->at(1)), "Granted");
    EXPECT_STREQ(nameOf(access.state()), "Granted");
    EXPECT_EQ(text(access.userMessage()), "");

    const std::optional<int> first = access.newRemoteFd();
    const std::optional<int> second = access.newRemoteFd();
    ASSERT_TRUE(first && second);
    ASSERT_GE(*first, 0);
    ASSERT_GE(*second, 0);
    EXPECT_NE(*first, *second);
    ::close(*first);
    const RemoteVideoSources seen = videoSourcesThroughRemote(*second, kCamera.name);
    ASSERT_TRUE(seen.connected) << seen.error;
    EXPECT_EQ(seen.names, std::vector<std::string>{kCamera.name});

    startRequest(access, bus, heard);
    ASSERT_TRUE(hears(heard, 3));
    EXPECT_STREQ(nameOf(heard->at(2)), "Granted");
    EXPECT_EQ(session.dialogs().size(), 1u) << "the decision stands";
}

// A refusal is said in one sentence, and gives no way to the cameras. It stands until the app
// forgets it; after the user allowed the camera in their privacy settings (the permission
// store), the next request asks the portal again and is granted without a dialog.
TEST(CameraAccessTest, ARefusalStandsUntilForgottenAndTheSettingsThenDecide)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kChildTimeout);
    if (const std::string missing = CameraPortalSession::missing(); !missing.empty())
        GTEST_SKIP() << "the camera portal cannot run here: " << missing;
    VirtualCamera camera(kCamera);
    ASSERT_TRUE(camera.isRunning()) << camera.failure();
    CameraPortalSession session({DialogAnswer::Deny});
    ASSERT_TRUE(session.isRunning()) << session.failure();

    CameraAccess access;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const Heard heard = startRequest(access, bus);
    ASSERT_TRUE(hears(heard, 1)) << session.output();
    EXPECT_STREQ(nameOf(heard->at(0)), "Denied");
    EXPECT_STREQ(nameOf(access.state()), "Denied");
    EXPECT_EQ(text(access.userMessage()),
              "Nocterra may not use the camera. You can allow it in your system's privacy "
              "settings.");
    EXPECT_EQ(access.newRemoteFd(), std::nullopt);
    startRequest(access, bus, heard);
    ASSERT_TRUE(hears(heard, 2));
    EXPECT_STREQ(nameOf(heard->at(1)), "Denied");
    EXPECT_EQ(session.dialogs().size(), 1u) << "the refusal stands";

    ASSERT_TRUE(CameraPortalSession::setStoredPermission(true));
    access.forget();
    EXPECT_STREQ(nameOf(access.state()), "Undecided");
    startRequest(access, bus, heard);
    ASSERT_TRUE(hears(heard, 3)) << session.output();
    EXPECT_STREQ(nameOf(heard->at(2)), "Granted");
    EXPECT_EQ(text(access.userMessage()), "");
    EXPECT_EQ(session.dialogs().size(), 1u) << "the settings answered, not a dialog";
    const std::optional<int> fd = access.newRemoteFd();
    ASSERT_TRUE(fd && *fd >= 0);
    const RemoteVideoSources seen = videoSourcesThroughRemote(*fd, kCamera.name);
    EXPECT_EQ(seen.names, std::vector<std::string>{kCamera.name}) << seen.error;
}

// Without a camera the portal says so: no dialog, no way to PipeWire, a sentence for the screen.
TEST(CameraAccessTest, WithoutACameraThereIsNoAccessAndTheScreenSaysSo)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kChildTimeout);
    if (const std::string missing = CameraPortalSession::missing(); !missing.empty())
        GTEST_SKIP() << "the camera portal cannot run here: " << missing;
    CameraPortalSession session;
    ASSERT_TRUE(session.isRunning()) << session.failure();

    CameraAccess access;
    const Heard heard = startRequest(access, QDBusConnection::sessionBus());
    ASSERT_TRUE(hears(heard, 1)) << session.output();
    EXPECT_STREQ(nameOf(heard->at(0)), "NoCamera");
    EXPECT_EQ(text(access.userMessage()), CameraAccess::kNoCameraMessage);
    EXPECT_EQ(access.newRemoteFd(), std::nullopt);
    EXPECT_TRUE(session.dialogs().empty());
}

// A camera's delivery thread waits while the user is still answering; the main thread does not
// (its event loop runs here, and brings the answer). A waiter that is told to stop returns at
// once, undecided.
TEST(CameraAccessTest, ADeliveryThreadWaitsForTheUsersAnswerAndCanStopWaiting)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(kChildTimeout);
    if (const std::string missing = CameraPortalSession::missing(); !missing.empty())
        GTEST_SKIP() << "the camera portal cannot run here: " << missing;
    VirtualCamera camera(kCamera);
    ASSERT_TRUE(camera.isRunning()) << camera.failure();
    CameraPortalSession session({DialogAnswer::Allow, 1s});
    ASSERT_TRUE(session.isRunning()) << session.failure();

    CameraAccess access;
    std::atomic<bool> waited = false;
    std::atomic<State> seen = State::Undecided;
    std::atomic<bool> stoppedWaiterReturned = false;
    std::atomic<State> stoppedWaiterSaw = State::Granted;
    std::jthread waiter([&](std::stop_token stop) {
        seen = access.waitUntilDecided(stop);
        waited = true;
    });
    std::jthread stoppedWaiter([&](std::stop_token stop) {
        stoppedWaiterSaw = access.waitUntilDecided(stop);
        stoppedWaiterReturned = true;
    });
    const Heard heard = startRequest(access, QDBusConnection::sessionBus());
    ASSERT_TRUE(waitUntil([&] { return !session.dialogs().empty(); })) << session.output();
    EXPECT_FALSE(waited) << "the dialog is still open";
    EXPECT_STREQ(nameOf(access.state()), "Undecided");
    stoppedWaiter.request_stop();
    stoppedWaiter.join();
    EXPECT_TRUE(stoppedWaiterReturned);
    EXPECT_STREQ(nameOf(stoppedWaiterSaw), "Undecided");

    ASSERT_TRUE(waitUntil([&] { return waited.load(); })) << session.output();
    EXPECT_STREQ(nameOf(seen), "Granted");
    ASSERT_TRUE(hears(heard, 1));
    const std::optional<int> fd = access.newRemoteFd();
    ASSERT_TRUE(fd && *fd >= 0);
    ::close(*fd);
}

// Where no portal offers the camera, access is granted at once and sources connect to the
// PipeWire daemon directly (-1).
TEST(CameraAccessTest, WithoutAPortalSourcesConnectDirectly)
{
    PrivateBus bus(PrivateBus::Kind::session);
    ASSERT_TRUE(bus.isRunning()) << bus.failure();
    const QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "no portal");
    CameraAccess access;
    const Heard heard = startRequest(access, client);
    ASSERT_TRUE(hears(heard, 1, 5s));
    EXPECT_STREQ(nameOf(heard->at(0)), "Granted");
    EXPECT_EQ(access.newRemoteFd(), -1);
    EXPECT_EQ(text(access.userMessage()), "");
    QDBusConnection::disconnectFromBus(client.name());
}

// A portal that hangs fails the request after the time limit, with a sentence for the screen
// and no way to the cameras; a waiting delivery thread hears it too. Failure is not a
// decision: the next request asks the portal again.
TEST(CameraAccessTest, AHangingPortalFailsAfterTheTimeLimitAndIsAskedAgainNextTime)
{
    PrivateBus bus(PrivateBus::Kind::session);
    ASSERT_TRUE(bus.isRunning()) << bus.failure();
    StandInPortal standIn(bus.address(), StandInPortal::Behaviour::Silent);
    ASSERT_TRUE(standIn.isRunning());
    const QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "hanging portal");

    CameraAccess access(300ms);
    std::atomic<State> seen = State::Undecided;
    std::jthread waiter([&](std::stop_token stop) { seen = access.waitUntilDecided(stop); });
    const Heard heard = startRequest(access, client);
    ASSERT_TRUE(hears(heard, 1, 5s));
    EXPECT_STREQ(nameOf(heard->at(0)), "Failed");
    EXPECT_EQ(text(access.userMessage()), CameraAccess::kFailedMessage);
    EXPECT_EQ(access.newRemoteFd(), std::nullopt);
    waiter.join();
    EXPECT_STREQ(nameOf(seen), "Failed");

    startRequest(access, client, heard);
    ASSERT_TRUE(hears(heard, 2, 5s));
    EXPECT_STREQ(nameOf(heard->at(1)), "Failed");
    EXPECT_EQ(standIn.calls().size(), 2u) << "asked again";
    QDBusConnection::disconnectFromBus(client.name());
}
