/*
 * These tests drive a NocterraControllerAdapter as QML would, through properties, invokable
 * methods and signals, and compare what it reports with the engine behind it. The fixture turns
 * the adapter's signals into one ordered list of texts, so a test checks values, order and absence
 * of repeats with a single comparison. Frames are handled on a delivery thread, while results
 * reach the adapter through the main queue, so tests drain that queue or wait before reading the
 * state that follows.
 */
#include "engine/nocterra_controller_adapter.h"

#include <string>
#include <vector>

#include <QVariant>

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "support/event_loop.h"

namespace {

// The engine of EngineTest behind an adapter, whose signals are written down in order.
class NocterraControllerAdapterTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base goes first because the adapter is built on the engine it provides.
        EngineTest::SetUp();
        adapter = std::make_unique<NocterraControllerAdapter>(engine);
        using A = NocterraControllerAdapter;
        note(&A::capturingChanged, "capturing", [this] { return onOff(adapter->isCapturing()); });
        note(&A::recordingVideoChanged, "recordingVideo",
             [this] { return onOff(adapter->isRecordingVideo()); });
        note(&A::savingChanged, "saving", [this] { return onOff(adapter->isSaving()); });
        note(&A::brightFactorChanged, "brightFactor",
             [this] { return std::to_string(adapter->brightFactor()); });
        note(&A::saturationChanged, "saturation",
             [this] { return std::to_string(adapter->saturation()); });
        note(&A::deviceOrientationChanged, "deviceOrientation",
             [this] { return std::to_string(adapter->deviceOrientation()); });
        QObject::connect(adapter.get(), &A::photoDelivered,
                         [this](const QByteArray &) { events.push_back("photo"); });
        QObject::connect(adapter.get(), &A::videoDelivered,
                         [this](const QString &) { events.push_back("video"); });
    }

    // Writes down every `signal` as `what` and the value `read` gives at that moment.
    template <typename Signal, typename Read> void note(Signal signal, const char *what, Read read)
    {
        // With no context object the lambda runs directly inside the emission, so read() sees the
        // value the adapter has at that instant and the order of events is the order of emission.
        QObject::connect(adapter.get(), signal, [this, what, read] {
            events.push_back(std::string(what) + " " + read());
        });
    }

    static std::string onOff(bool value) { return value ? "on" : "off"; }

    void TearDown() override
    {
        // The adapter must go while events still exists, since its connections write there; left
        // to the destructor, events would be destroyed first, being declared later.
        adapter.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<NocterraControllerAdapter> adapter;
    std::vector<std::string> events;
};

} // namespace

TEST_F(NocterraControllerAdapterTest, SettingsSetFromQmlReachTheEngineAndSignalOnlyAChange)
{
    // The second round sets the same values again, so three events in total prove that an
    // unchanged value emits nothing.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_TRUE(adapter->setProperty("brightFactor", 3.0));
        EXPECT_TRUE(adapter->setProperty("saturation", 0.5));
        EXPECT_TRUE(adapter->setProperty("deviceOrientation", 4));
    }
    EXPECT_EQ(engine->brightFactor(), 3.0);
    EXPECT_EQ(engine->saturation(), 0.5);
    EXPECT_EQ(engine->deviceOrientation(), DeviceOrientation::landscapeRight);
    EXPECT_EQ(events, (std::vector<std::string>{"brightFactor 3.000000", "saturation 0.500000",
                                                "deviceOrientation 4"}));
}

TEST_F(NocterraControllerAdapterTest, StateFollowsTheEngineThroughAnExposureAndAVideo)
{
    // A frame before the exposure starts must leave no event.
    step(solid(32, 32, 9, 9, 9));
    ASSERT_TRUE(QMetaObject::invokeMethod(adapter.get(), "startCapturing"));
    step(solid(32, 32, 90, 90, 90));
    adapter->stopCapturing();
    step(solid(32, 32, 90, 90, 90)); // the exposure ends on the delivery thread
    EXPECT_EQ(adapter->property("capturing").toBool(), true) << "until the photograph is here";
    drainMainQueue();
    EXPECT_FALSE(adapter->isCapturing());

    adapter->startVideoCapturing();
    step(solid(32, 32, 90, 90, 90));
    engine->finishInput(); // the input ran out: the engine stops the recording itself
    // isSaving() is also false before saving begins, so the wait needs the last event as well.
    ASSERT_TRUE(waitUntil(
        [&] { return !adapter->isSaving() && !events.empty() && events.back() == "saving off"; }));
    EXPECT_EQ(events, (std::vector<std::string>{"capturing on", "photo", "capturing off",
                                                "recordingVideo on", "recordingVideo off",
                                                "saving on", "video", "saving off"}));
}

TEST_F(NocterraControllerAdapterTest, ConfiguredStartStartsTheCameraOnceWithTheProperties)
{
    adapter->setBrightFactor(30.0);
    ASSERT_TRUE(QMetaObject::invokeMethod(adapter.get(), "startConfigured", Q_ARG(bool, true),
                                          Q_ARG(bool, false)));
    EXPECT_TRUE(adapter->isCapturing());
    camera->push(solid(16, 16, 0, 0, 0));
    camera->push(solid(16, 16, 80, 80, 80));
    // The count is read only after the delivery thread has handled both frames.
    ASSERT_TRUE(camera->waitIdle());
    EXPECT_EQ(camera->starts().size(), 1u);
    EXPECT_EQ(engine->frameCount(), 2) << "the exposure began with the first frame";
    adapter->stop();
}
