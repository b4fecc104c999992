// The video player as a user meets it: the real PlayerView.qml over a screen, with its
// controller, playing real files with Qt Multimedia on a private X display (VideoOutput draws in
// window grabs only there), driven by real mouse events on the controls found by objectName.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QtQml/qqml.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "gallery/player_view_controller.h"
#include "support/event_loop.h"
#include "support/pulse_audio_server.h"
#include "support/rerun_in_child.h"
#include "support/sample_media.h"
#include "support/temp_home.h"
#include "support/virtual_display.h"
#include "ui/qml_modules.h"
#include "ui/window_driver.h"

namespace {

constexpr std::chrono::seconds kChildTimeout(90);
// Set in the child that has a sound server of its own.
constexpr const char *kSoundServerVariable = "NOCTERRA_TEST_SOUND_SERVER";
// Loading a file and starting GStreamer's pipeline take a moment; a loaded machine takes longer
// than any of them needs.
constexpr std::chrono::seconds kMediaTimeout(20);
constexpr double kClipSeconds = 1.5;

// A phone-sized window with a white screen below the player that counts the presses reaching
// it, the way the preview holds the player. Its base URL puts it beside the app's interface
// files, so PlayerView resolves to qrc:/qt/qml/Nocterra/PlayerView.qml.
const char kWindowQml[] = R"(
import QtQuick
import Nocterra

Window {
    id: window

    required property PlayerViewController player
    property int pressesBelow: 0

    width: 360
    height: 640
    color: "white"

    MouseArea {
        objectName: "screenBelow"
        anchors.fill: parent
        onPressed: window.pressesBelow += 1
    }
    PlayerView {
        player: window.player
    }
}
)";

// In a test's parent process: starts a private X server and a private sound server, runs the
// current test again in a child process that draws on the one and plays sound through the other,
// and passes on the child's result. Skips the test without Xvfb or PulseAudio.
void rerunThisTestOnVirtualDisplayWithSoundServer(std::chrono::milliseconds timeout)
{
    if (!VirtualDisplay::installed() || !PulseAudioServer::installed())
        GTEST_SKIP() << "Xvfb or PulseAudio is missing (scripts/install-deps installs them)";
    VirtualDisplay display;
    ASSERT_TRUE(display.isRunning()) << display.failure();
    PulseAudioServer sound;
    ASSERT_TRUE(sound.isRunning()) << sound.failure();
    QProcessEnvironment environment = display.environment();
    const QProcessEnvironment soundEnvironment = sound.environment();
    for (const char *name : {"PULSE_SERVER", "PULSE_CLIENTCONFIG", "XDG_RUNTIME_DIR"})
        environment.insert(name, soundEnvironment.value(name));
    environment.insert(kSoundServerVariable, "1");
    const ChildTestRun run = rerunThisTestInChild(environment, timeout);
    ASSERT_TRUE(run.finished) << run.output;
    ASSERT_FALSE(run.skipped) << "skipped in the child process:\n" << run.output;
    EXPECT_EQ(run.exitCode, 0) << "the child process failed:\n" << run.output;
}

// Each test runs on the private X display of its process (window_test_main.cpp); one that plays
// sound runs again in a child with a sound server of its own.
class PlayerViewWindowTest : public ::testing::Test {
protected:
    // Runs the event loop for `duration`.
    static void runEventsFor(std::chrono::milliseconds duration)
    {
        QElapsedTimer timer;
        timer.start();
        waitUntil([&] { return timer.elapsed() >= duration.count(); });
    }

    void SetUp() override
    {
        if (!isRerunChild())
            return;
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "window tests draw on X";
        addNocterraImportPath(engine);
        QQmlComponent component(&engine);
        component.setData(kWindowQml,
                          QUrl(QStringLiteral("qrc:/qt/qml/Nocterra/PlayerViewTestWindow.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{QStringLiteral("player"), QVariant::fromValue(&player)}})));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        driver = std::make_unique<WindowDriver>(*window);
        ASSERT_TRUE(driver->show());
        QObject::connect(&player, &PlayerViewController::didPlayToEnd, &player, [this] {
            ++ends;
            player.dismiss(); // as the preview does
        });
    }

    void TearDown() override
    {
        driver.reset();
        window.reset(); // before the controller it binds to
    }

    // Where the video's picture lies in the window (the output's content rectangle, inside
    // the bars that fit it), less a margin, less the bar at the bottom.
    QRect pictureRect() const
    {
        QQuickItem *video = driver->find("playerVideo");
        if (!video)
            return QRect();
        const QRectF content = video->property("contentRect").toRectF();
        const QRectF inWindow = video->mapRectToScene(content).adjusted(8, 8, -8, -8);
        const QQuickItem *bar = driver->find("playerBar");
        const qreal barTop = bar ? driver->sceneRect(bar).top() : inWindow.bottom();
        return inWindow.toAlignedRect().intersected(QRect(0, 0, window->width(), int(barTop)));
    }

    // The sound output the media player plays through; null when there is none.
    QObject *audioOutput() const
    {
        const QObject *media = window->findChild<QObject *>(QStringLiteral("playerMedia"));
        return media ? media->property("audioOutput").value<QObject *>() : nullptr;
    }

    bool overlayVisible() const
    {
        const QQuickItem *view = driver->find("playerView");
        return view && view->isVisible();
    }

    // Presents the player on `clip` as the preview does (playback starts when the opening has
    // finished) and waits until it plays its picture.
    ::testing::AssertionResult playUntilShown(const std::string &clip)
    {
        player.setItem(clip);
        player.present([&] { player.play(); });
        if (!waitUntil([&] { return player.isPlaying(); }, kMediaTimeout))
            return ::testing::AssertionFailure() << "the opening did not finish";
        if (!waitUntil([&] { return isNotBlack(driver->grab(), pictureRect()); }, kMediaTimeout))
            return ::testing::AssertionFailure()
                   << "no picture: brightness " << meanBrightness(driver->grab(), pictureRect())
                   << ", message \"" << player.message().toStdString() << "\"";
        return ::testing::AssertionSuccess();
    }

    TempHome home;
    PlayerViewController player;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<WindowDriver> driver;
    int ends = 0;
};

TEST_F(PlayerViewWindowTest, ASilentVideoPlaysToItsEndAndTheCloseButtonStopsTheNextOne)
{
    const std::string clip = home.scratch() + "/silent.m4v";
    ASSERT_TRUE(sample::makeKeptClip(clip, kClipSeconds, false));
    EXPECT_FALSE(overlayVisible()) << "nothing shows before a presentation";

    QElapsedTimer playing;
    playing.start();
    ASSERT_TRUE(playUntilShown(clip));
    EXPECT_FALSE(player.hasSound());
    EXPECT_EQ(audioOutput(), nullptr) << "Qt 6.4 can stall on a silent file with one";
    ASSERT_TRUE(waitUntil([&] { return ends > 0; }, kMediaTimeout))
        << "the video did not reach its end; message \"" << player.message().toStdString() << "\"";
    EXPECT_EQ(ends, 1);
    EXPECT_GT(playing.elapsed(), qint64(kClipSeconds * 1000 * 0.8))
        << "it played, rather than jumping to its end";
    EXPECT_EQ(player.message(), "");
    EXPECT_TRUE(waitUntil([&] { return !overlayVisible(); })) << "the end dismissed it";
    EXPECT_GT(meanBrightness(driver->grab(), QRect(0, 0, 360, 640)), 250)
        << "the screen below shows again";

    // The same player plays the next item from its start, to its end again.
    playing.restart();
    ASSERT_TRUE(playUntilShown(clip));
    ASSERT_TRUE(waitUntil([&] { return ends > 1; }, kMediaTimeout));
    EXPECT_GT(playing.elapsed(), qint64(kClipSeconds * 1000 * 0.8)) << "from its start";

    // Its close button stops it.
    ASSERT_TRUE(playUntilShown(clip));
    ASSERT_TRUE(driver->waitForReachable("playerClose"));
    ASSERT_TRUE(driver->click("playerClose"));
    EXPECT_FALSE(player.isPresented());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(waitUntil([&] { return !overlayVisible(); }));
    runEventsFor(std::chrono::milliseconds(int(kClipSeconds * 1000)));
    EXPECT_EQ(ends, 2) << "a closed video does not play on to its end";
    EXPECT_EQ(window->property("pressesBelow").toInt(), 0);
}

TEST_F(PlayerViewWindowTest, ATapOnTheVideoTogglesTheControlsAndTheirButtonsPlayAndPause)
{
    const std::string clip = home.scratch() + "/silent.m4v";
    ASSERT_TRUE(sample::makeKeptClip(clip, 10.0, false));
    ASSERT_TRUE(playUntilShown(clip));
    // Qt's back end puts the end of a fragmented file at its last fragment's start (9 s). The
    // position reads in seconds, as a screen reader says it.
    EXPECT_NEAR(driver->find("playerPosition")->property("to").toDouble(), 10, 0.05)
        << "the bar spans the whole video";
    for (const char *control : {"playerPlayPause", "playerPosition", "playerClose"}) {
        SCOPED_TRACE(control);
        const QQuickItem *item = driver->find(control);
        ASSERT_TRUE(driver->reachable(item));
        const QRectF rect = driver->sceneRect(item);
        EXPECT_GE(rect.width(), 48);
        EXPECT_GE(rect.height(), 48) << "a whole touch target";
    }

    ASSERT_TRUE(driver->click("playerVideo"));
    EXPECT_TRUE(player.controlsHidden());
    EXPECT_FALSE(driver->reachable(driver->find("playerPlayPause")));
    ASSERT_TRUE(driver->click("playerVideo"));
    EXPECT_FALSE(player.controlsHidden());
    EXPECT_EQ(window->property("pressesBelow").toInt(), 0) << "the player keeps the presses";

    ASSERT_TRUE(driver->click("playerPlayPause"));
    EXPECT_FALSE(player.isPlaying());
    runEventsFor(std::chrono::milliseconds(300)); // a picture already on its way
    const QImage paused = driver->grab();
    runEventsFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(hasChanged(paused, driver->grab(), pictureRect()))
        << "the picture stands still while paused";
    ASSERT_TRUE(driver->click("playerPlayPause"));
    EXPECT_TRUE(player.isPlaying());
    const QImage resumed = driver->grab();
    EXPECT_TRUE(waitUntil([&] { return hasChanged(resumed, driver->grab(), pictureRect()); }))
        << "the picture moves again";
}

TEST_F(PlayerViewWindowTest, AVideoWithSoundPlaysToItsEndThroughTheSoundServer)
{
    if (!qEnvironmentVariableIsSet(kSoundServerVariable))
        return rerunThisTestOnVirtualDisplayWithSoundServer(kChildTimeout);

    const std::string clip = home.scratch() + "/sound.m4v";
    ASSERT_TRUE(sample::makeKeptClip(clip, kClipSeconds, true));
    QElapsedTimer playing;
    playing.start();
    ASSERT_TRUE(playUntilShown(clip));
    EXPECT_TRUE(player.hasSound());
    EXPECT_NE(audioOutput(), nullptr);
    // Lines of "index sink client driver format"; the server's own streams have no client.
    const std::optional<std::string> streams =
        PulseAudioServer::control({"list", "short", "sink-inputs"});
    ASSERT_TRUE(streams);
    const QStringList lines = QString::fromStdString(*streams).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(std::ranges::any_of(
        lines, [](const QString &line) { return line.section('\t', 2, 2) != "-"; }))
        << "its sound plays to the server: " << *streams;
    ASSERT_TRUE(waitUntil([&] { return ends > 0; }, kMediaTimeout))
        << "the video did not reach its end; message \"" << player.message().toStdString() << "\"";
    EXPECT_GT(playing.elapsed(), qint64(kClipSeconds * 1000 * 0.8));
}

TEST_F(PlayerViewWindowTest, AFileThatCannotBePlayedSaysSo)
{
    const std::string path = home.scratch() + "/damaged.m4v";
    ASSERT_TRUE(sample::writeFile(path, {'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o'}));
    player.setItem(path);
    player.present([&] { player.play(); });
    ASSERT_TRUE(waitUntil([&] { return !player.message().isEmpty(); }, kMediaTimeout));
    // Said before the media player tries it.
    EXPECT_EQ(player.message(), "This video cannot be played: its file cannot be read.");
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(driver->waitForReachable("playerMessage"));
    EXPECT_TRUE(player.isPresented()) << "the message stays until the user closes the player";
}

} // namespace
