/*
 * Pins down how CommandLine reads the arguments that follow the program name. Two tables feed
 * parameterised tests: rows that must parse have the result compared field by field, and rows that
 * must not parse have to give no result and a reason on one line. Plain tests then cover the
 * camera screen's face, the sifting out of Qt's options and the usage text. The calls under test
 * are static and the tests share no state, so they can run in any order.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Source = CommandLine::Source;

// Each row: the arguments after the program name and what they ask for.
struct GoodCase {
    // Becomes the last part of the test's name through the lambda that ends the table, so it must
    // be unique there and made of letters and digits, as GoogleTest requires: "CameraWithEquals",
    // not "camera=".
    const char *name;
    QStringList arguments;
    Source source;
    QString camera;
    QString input;
    // Empty means that no orientation was asked for, which is a different result from asking for
    // portrait.
    std::optional<DeviceOrientation> orientation;
    QString tour;
    // The rows fill these two neighbouring flags by position, so swapping them would still
    // compile: "true, false" at the end of TourAndFullScreen is full screen without help.
    bool fullScreen;
    bool help;
};

class CommandLineGoodTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(CommandLineGoodTest, ParsesWhatWasAskedFor)
{
    const GoodCase &c = GetParam();
    QString error;
    const std::optional<CommandLine> line = CommandLine::parse(c.arguments, &error);
    // Stops the test here on a refusal, since the checks below would otherwise read through an
    // empty optional; the parser's own reason is printed.
    ASSERT_TRUE(line) << error.toStdString();
    EXPECT_EQ(line->source, c.source);
    EXPECT_EQ(line->camera, c.camera);
    EXPECT_EQ(line->input, c.input);
    EXPECT_EQ(line->orientation, c.orientation);
    EXPECT_EQ(line->tourDirectory, c.tour);
    EXPECT_EQ(line->fullScreen, c.fullScreen);
    EXPECT_EQ(line->help, c.help);
    // A successful parse must also leave the reason empty.
    EXPECT_TRUE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineGoodTest,
    ::testing::Values(
        // Nothing asked: the first camera, else the synthetic scene; no orientation of its own.
        GoodCase{"Nothing", {}, Source::automatic, {}, {}, std::nullopt, {}, false, false},
        GoodCase{"Camera", {"--camera", "/dev/video2"}, Source::camera, "/dev/video2", {},
                 std::nullopt, {}, false, false},
        // "--option=value" means the same as "--option value".
        GoodCase{"CameraWithEquals", {"--camera=/dev/video1"}, Source::camera, "/dev/video1", {},
                 std::nullopt, {}, false, false},
        GoodCase{"Input", {"--input", "clip.mp4"}, Source::input, {}, "clip.mp4", std::nullopt, {},
                 false, false},
        GoodCase{"Synthetic", {"--synthetic"}, Source::synthetic, {}, {}, std::nullopt, {}, false,
                 false},
        GoodCase{"Portrait", {"--orientation", "portrait"}, Source::automatic, {}, {},
                 DeviceOrientation::portrait, {}, false, false},
        GoodCase{"LandscapeLeft", {"--synthetic", "--orientation=landscape-left"},
                 Source::synthetic, {}, {}, DeviceOrientation::landscapeLeft, {}, false, false},
        GoodCase{"LandscapeRight", {"--orientation", "landscape-right", "--input", "a.mkv"},
                 Source::input, {}, "a.mkv", DeviceOrientation::landscapeRight, {}, false, false},
        // The tour's folder is kept for the tour; the window may be asked to fill the screen.
        GoodCase{"TourAndFullScreen", {"--tour", "out", "--fullscreen", "--synthetic"},
                 Source::synthetic, {}, {}, std::nullopt, "out", true, false},
        GoodCase{"Help", {"--help"}, Source::automatic, {}, {}, std::nullopt, {}, false, true},
        GoodCase{"ShortHelp", {"-h"}, Source::automatic, {}, {}, std::nullopt, {}, false, true}),
    [](const ::testing::TestParamInfo<GoodCase> &info) { return info.param.name; });

// Each row: arguments that cannot be run, and a word the one-line reason must contain.
struct BadCase {
    const char *name;
    QStringList arguments;
    // A fragment to look for, not the whole message: the offending argument, or the few words that
    // tell one refusal from another.
    const char *reasonMentions;
};

class CommandLineBadTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(CommandLineBadTest, RefusesWithAOneLineReason)
{
    const BadCase &c = GetParam();
    QString error;
    EXPECT_FALSE(CommandLine::parse(c.arguments, &error));
    // The whole reason is printed on a mismatch, so a reworded message can be compared with the
    // fragment in its row.
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.reasonMentions))) << error.toStdString();
    EXPECT_FALSE(error.contains(u'\n'));
}

// Each row breaks one rule. "--input=" counts as having no value, just like a bare "--camera", and
// a source given twice is refused even when both are the same, so "--synthetic --synthetic" fails
// like two different sources.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineBadTest,
    ::testing::Values(
        BadCase{"UnknownOption", {"--flash"}, "--flash"},
        BadCase{"Positional", {"clip.mp4"}, "clip.mp4"},
        BadCase{"CameraWithoutDevice", {"--camera"}, "--camera needs a value"},
        // The next option is not taken for the value.
        BadCase{"CameraFollowedByOption", {"--camera", "--synthetic"}, "--camera needs a value"},
        BadCase{"EmptyValue", {"--input="}, "--input needs a value"},
        BadCase{"TwoSources", {"--synthetic", "--camera", "/dev/video0"}, "only one of"},
        BadCase{"SameSourceTwice", {"--synthetic", "--synthetic"}, "only one of"},
        BadCase{"UnknownOrientation", {"--orientation", "upside-down"}, "upside-down"},
        BadCase{"OrientationWithoutValue", {"--orientation"}, "--orientation needs a value"},
        BadCase{"FlagWithValue", {"--synthetic=yes"}, "takes no value"},
        BadCase{"TourWithoutFolder", {"--tour"}, "--tour needs a value"},
        BadCase{"UnknownCameraScreen", {"--camera-screen", "square"}, "square"}),
    [](const ::testing::TestParamInfo<BadCase> &info) { return info.param.name; });

// The camera screen's face: by the window's shape unless one is asked for.
TEST(CommandLineTest, CameraScreenFaceIsByShapeUnlessForced)
{
    using Face = CommandLine::CameraScreenFace;
    // The first row has no arguments and so shows the default; the other two cover both spellings
    // of an option with a value.
    const std::pair<QStringList, Face> rows[] = {
        {{}, Face::byShape},
        {{"--camera-screen", "portrait"}, Face::portrait},
        {{"--camera-screen=dual"}, Face::dual},
    };
    for (const auto &[arguments, face] : rows) {
        // These rows are expected to parse, so no reason is collected; parse takes a null pointer
        // for it, and a failure prints the row's arguments instead.
        const std::optional<CommandLine> line = CommandLine::parse(arguments, nullptr);
        ASSERT_TRUE(line) << arguments.join(' ').toStdString();
        EXPECT_EQ(line->cameraScreen, face) << arguments.join(' ').toStdString();
    }
}

// Qt's own options are its application object's business; ours stay, in order.
TEST(CommandLineTest, ToolkitOptionsAreLeftToQt)
{
    // "-platform" and "-qwindowgeometry" go together with the value after them, "-reverse" goes
    // alone, and "--style=Basic" carries its value inside. "out" stays because it belongs to
    // "--tour". "--flash" is not Qt's, so it stays too, and parse can refuse it as the
    // UnknownOption row expects.
    EXPECT_EQ(CommandLine::withoutToolkitOptions({"-platform", "offscreen", "--synthetic",
                                                  "-reverse", "--style=Basic", "--tour", "out",
                                                  "-qwindowgeometry", "400x800", "--flash"}),
              (QStringList{"--synthetic", "--tour", "out", "--flash"}));
}

TEST(CommandLineTest, UsageNamesEveryOption)
{
    const QString usage = CommandLine::usage();
    // The list is written by hand and also holds two orientation values; a new option is checked
    // here only once it is added.
    for (const char *option : {"--camera", "--input", "--synthetic", "--orientation",
                               "landscape-left", "landscape-right", "--fullscreen", "--tour",
                               "--camera-screen", "--help"})
        EXPECT_TRUE(usage.contains(QLatin1String(option))) << option;
}

} // namespace
