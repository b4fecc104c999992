#include "gallery/player_view_controller.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/log_capture.h"
#include "support/sample_media.h"
#include "support/temp_home.h"

namespace {

// The change signals of a player, in the order they came, while the log lives.
class SignalLog {
public:
    explicit SignalLog(PlayerViewController &player)
    {
        using P = PlayerViewController;
        const std::pair<void (P::*)(), const char *> signals_[] = {
            {&P::presentedChanged, "presented"}, {&P::sourceChanged, "source"},
            {&P::hasSoundChanged, "hasSound"},   {&P::durationChanged, "duration"},
            {&P::playingChanged, "playing"},     {&P::controlsHiddenChanged, "controlsHidden"},
            {&P::messageChanged, "message"},     {&P::didPlayToEnd, "didPlayToEnd"},
        };
        for (const auto &[signal, name] : signals_)
            QObject::connect(&player, signal, &context_, [this, name] { names.push_back(name); });
    }

    std::vector<std::string> names;

private:
    QObject context_; // ends the connections with the log
};

using Names = std::vector<std::string>;

TEST(PlayerViewControllerTest, TheCompletionRunsOnceTheInterfaceHasFinishedOpening)
{
    PlayerViewController player;
    SignalLog log(player);
    int runs = 0;
    player.present([&] { ++runs; });
    EXPECT_TRUE(player.isPresented());
    EXPECT_EQ(runs, 0) << "not while the player opens";
    player.presentationFinished();
    EXPECT_EQ(runs, 1);
    player.presentationFinished();
    EXPECT_EQ(runs, 1) << "a second report runs nothing";
    EXPECT_EQ(log.names, Names{"presented"});

    player.present([&] { runs += 10; });
    EXPECT_EQ(runs, 11) << "a player already shown runs the completion at once";
    EXPECT_EQ(log.names, Names{"presented"});
}

TEST(PlayerViewControllerTest, PresentedAgainWhileOpeningOnlyTheNewestCompletionRuns)
{
    PlayerViewController player;
    std::vector<int> runs;
    player.present([&] { runs.push_back(1); });
    player.present([&] { runs.push_back(2); });
    player.presentationFinished();
    EXPECT_EQ(runs, std::vector<int>{2});
}

TEST(PlayerViewControllerTest, DismissHidesStopsAndDropsTheCompletionOfAnOpeningPlayer)
{
    PlayerViewController player;
    int runs = 0;
    player.present([&] { ++runs; });
    player.play();
    // The interface learns that the player closes before it learns that playback stops, so it
    // can tell a close (mute now, pause once faded out) from a pause in view.
    bool hiddenBeforeStopped = false;
    QObject::connect(&player, &PlayerViewController::playingChanged,
                     [&] { hiddenBeforeStopped = !player.isPresented(); });
    player.dismiss();
    EXPECT_FALSE(player.isPresented());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(hiddenBeforeStopped);
    player.presentationFinished(); // a transition that ended late
    EXPECT_EQ(runs, 0);

    // Presented again, it opens again and runs the new completion only.
    player.present([&] { runs += 10; });
    player.presentationFinished();
    EXPECT_EQ(runs, 10);
    player.close();
    EXPECT_FALSE(player.isPresented()) << "the close button dismisses";
}

// The way the preview plays an item: playback starts when the player is shown, and the end of
// the video dismisses it.
TEST(PlayerViewControllerTest, ThePreviewsPlaybackStartsWhenShownAndEndsDismissed)
{
    TempHome home;
    const std::string clip = home.scratch() + "/clip.m4v";
    ASSERT_TRUE(sample::makeKeptClip(clip, 0.3, false));
    PlayerViewController player;
    int ends = 0;
    QObject::connect(&player, &PlayerViewController::didPlayToEnd, &player, [&] {
        ++ends;
        player.dismiss();
    });
    player.setItem(clip);
    player.present([&] { player.play(); });
    EXPECT_FALSE(player.isPlaying()) << "not before the player is shown";
    player.presentationFinished();
    EXPECT_TRUE(player.isPlaying());

    player.playedToEnd();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.isPresented());
    EXPECT_FALSE(player.isPlaying());
}

TEST(PlayerViewControllerTest, SetItemPointsAtTheFileAndTellsWhetherItHasSound)
{
    TempHome home;
    const std::string folder = home.scratch();
    ASSERT_TRUE(sample::makeKeptClip(folder + "/sound.m4v", 1.5, true));
    ASSERT_TRUE(sample::makeKeptClip(folder + "/silent.m4v", 2.5, false));
    struct Row {
        const char *name;
        bool sound;
        qint64 duration; // milliseconds
        Names changes;   // the change signals it gives
    };
    const Row rows[] = {
        // The sound comes first, so that the interface attaches its audio output before it
        // loads the file.
        {"sound.m4v", true, 1500, {"hasSound", "duration", "source"}},
        {"silent.m4v", false, 2500, {"hasSound", "duration", "source"}},
        {"silent.m4v", false, 2500, {}},
        // A file that cannot be read is said at once.
        {"missing.m4v", false, 0, {"duration", "source", "message"}},
    };
    PlayerViewController player;
    LogCapture quiet; // the probe's line about the missing file
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SignalLog log(player);
        const std::string path = folder + "/" + row.name;
        player.setItem(path);
        EXPECT_EQ(player.hasSound(), row.sound);
        EXPECT_NEAR(player.duration(), row.duration, 50);
        EXPECT_EQ(player.source(), QUrl::fromLocalFile(QString::fromStdString(path)));
        EXPECT_EQ(log.names, row.changes);
    }
}

TEST(PlayerViewControllerTest, AFailureSaysWhyInOneLineAndStopsUntilPlayedAgain)
{
    struct Row {
        QString reason;
        QString message;
    };
    const Row rows[] = {
        {"Internal data stream error.", "Cannot play this video: Internal data stream error."},
        {"  Could not demultiplex stream.\ndebug details\n",
         "Cannot play this video: Could not demultiplex stream."},
        {"", "Cannot play this video."},
    };
    TempHome home;
    const std::string other = home.scratch() + "/other.m4v";
    ASSERT_TRUE(sample::makeKeptClip(other, 0.5, false));
    PlayerViewController player;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reason.toStdString());
        player.play();
        player.playbackFailed(row.reason);
        EXPECT_EQ(player.message(), row.message);
        EXPECT_FALSE(player.isPlaying());
        player.play();
        EXPECT_EQ(player.message(), "") << "trying again clears it";
        player.playbackFailed(row.reason);
        player.setItem(other);
        EXPECT_EQ(player.message(), "") << "so does another item";
    }
}

// A file that cannot be read is said at once and not played: no black screen at 00:00.
TEST(PlayerViewControllerTest, AnUnreadableFileSaysSoAndDoesNotPlay)
{
    TempHome home;
    const std::string path = home.scratch() + "/damaged.m4v";
    std::ofstream(path) << "not a movie";
    PlayerViewController player;
    player.setItem(path);
    EXPECT_EQ(player.message(), "This video cannot be played: its file cannot be read.");
    player.present();
    player.presentationFinished();
    player.play();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.message().isEmpty());
}

TEST(PlayerViewControllerTest, TogglesPlaybackAndControlsAndShowsTheControlsWhenPresented)
{
    PlayerViewController player;
    player.togglePlay();
    EXPECT_TRUE(player.isPlaying());
    player.togglePlay();
    EXPECT_FALSE(player.isPlaying());

    player.present();
    player.presentationFinished();
    EXPECT_FALSE(player.controlsHidden());
    player.toggleControls();
    EXPECT_TRUE(player.controlsHidden());
    player.dismiss();
    player.present();
    EXPECT_FALSE(player.controlsHidden()) << "a new playback shows its controls";
}

TEST(PlayerViewControllerTest, ClockTextsOfPositions)
{
    PlayerViewController player;
    EXPECT_EQ(player.clockText(0), "00:00");
    EXPECT_EQ(player.clockText(1999), "00:01") << "whole seconds";
    EXPECT_EQ(player.clockText(61000), "01:01");
    EXPECT_EQ(player.clockText(-5), "00:00") << "a media player's unknown position";
}

// Left and Right move playback by the step from where it is, never before the start or past
// the end; they ask the interface to go there. A hidden player does not seek.
TEST(PlayerViewControllerTest, SeekingMovesByAStepWithinTheVideo)
{
    TempHome home;
    const std::string clip = home.scratch() + "/twelve.m4v";
    ASSERT_TRUE(sample::makeKeptClip(clip, 12.0, false));
    PlayerViewController player;
    player.setItem(clip);
    ASSERT_NEAR(double(player.duration()), 12000, 100);
    const qint64 end = player.duration();
    std::vector<qint64> asked;
    QObject::connect(&player, &PlayerViewController::seekRequested, &player,
                     [&](qint64 to) { asked.push_back(to); });
    player.seekBy(1);
    EXPECT_TRUE(asked.empty()) << "not while hidden";

    player.present();
    player.presentationFinished();
    struct Row {
        qint64 from;
        int steps;
        qint64 to;
    };
    const Row rows[] = {
        {3000, 1, 3000 + PlayerViewController::kSeekStep},
        {3000, -1, 0},        // not before the start
        {end - 1000, 1, end}, // nor past the end
        {6000, -1, 6000 - PlayerViewController::kSeekStep},
    };
    for (const Row &row : rows) {
        asked.clear();
        player.setPosition(row.from);
        player.seekBy(row.steps);
        EXPECT_EQ(asked, std::vector<qint64>({row.to})) << row.from << " by " << row.steps;
        EXPECT_EQ(player.position(), row.to);
        player.setPosition(row.to); // the media player is there
    }
    // Right twice before the media player has gone to the first place: the second step goes on
    // from there, not from a report of where playback was before.
    player.setPosition(1000);
    player.seekBy(1);
    player.setPosition(1040); // from before the seek
    EXPECT_EQ(player.position(), 1000 + PlayerViewController::kSeekStep);
    player.seekBy(1);
    EXPECT_EQ(player.position(), 1000 + 2 * PlayerViewController::kSeekStep);
    player.setPosition(1000 + 2 * PlayerViewController::kSeekStep + 40); // there
    player.setPosition(3400);
    EXPECT_EQ(player.position(), 3400) << "reports count again once it got there";
    EXPECT_EQ(player.positionText(), "0:03 of 0:12");
    player.setItem(clip);
    EXPECT_EQ(player.position(), 0) << "a new item starts at its beginning";
}

} // namespace
