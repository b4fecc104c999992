#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mediaio/media_probe.h"
#include "support/log_capture.h"
#include "support/sample_media.h"
#include "support/temp_home.h"

namespace {

TEST(MediaProbe, TellsFilesWithSoundFromSilentOnesAndTheirLength)
{
    TempHome home;
    const std::string folder = home.scratch();
    ASSERT_TRUE(sample::makeKeptClip(folder + "/sound.m4v", 2.5, true));
    ASSERT_TRUE(sample::makeKeptClip(folder + "/silent.m4v", 2.5, false));
    ASSERT_TRUE(sample::remux(folder + "/sound.m4v", folder + "/sound.ts", "mpegts"));
    ASSERT_TRUE(sample::remux(folder + "/silent.m4v", folder + "/silent.ts", "mpegts"));
    ASSERT_TRUE(sample::makeClip(folder + "/plain.mp4", {96, 64}, 0.5));
    struct Row {
        const char *name;
        bool sound;
        double seconds;
    };
    const Row rows[] = {
        // Kept videos: the tracks are listed at the start of the file, their lengths in the
        // fragments (three here: the last one half a second).
        {"sound.m4v", true, 2.5},
        {"silent.m4v", false, 2.5}, // of a mode that records no sound
        // A container without a track list: its packets tell.
        {"sound.ts", true, 2.5},
        {"silent.ts", false, 2.5},
        {"plain.mp4", false, 0.5}, // the track list at the end of the file
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = folder + "/" + row.name;
        const MediaFacts facts = probeMedia(path);
        EXPECT_TRUE(facts.readable);
        EXPECT_EQ(facts.hasAudioStream, row.sound);
        EXPECT_EQ(hasAudioStream(path), row.sound);
        // The sound track's last AAC frame may run over the pictures by some milliseconds.
        EXPECT_NEAR(facts.durationSeconds, row.seconds, 0.05);
    }
}

// The top-level boxes of an MPEG-4 file: offset, size and type each.
struct Box {
    std::size_t offset, size;
    std::string type;
};
std::vector<Box> topLevelBoxes(const std::vector<std::uint8_t> &bytes)
{
    std::vector<Box> boxes;
    for (std::size_t offset = 0; offset + 8 <= bytes.size();) {
        const std::size_t size = std::size_t(bytes[offset]) << 24 | bytes[offset + 1] << 16 |
                                 bytes[offset + 2] << 8 | bytes[offset + 3];
        if (size < 8)
            break;
        boxes.push_back(
            {offset, size,
             std::string(bytes.begin() + long(offset) + 4, bytes.begin() + long(offset) + 8)});
        offset += size;
    }
    return boxes;
}

// A kept video cut off by a crash still plays up to its last whole fragment, with its sound:
// its track list is at its start. FFmpeg's fragment walk fails on a file cut inside a fragment's
// header; the track list alone still tells the sound, not the length.
TEST(MediaProbe, AKeptVideoCutOffKeepsItsSound)
{
    TempHome home;
    const std::string clip = home.scratch() + "/sound.m4v";
    ASSERT_TRUE(sample::makeKeptClip(clip, 4.0, true));
    const std::vector<std::uint8_t> bytes = sample::readFile(clip);
    const std::vector<Box> boxes = topLevelBoxes(bytes);
    // ftyp, moov, then a moof and an mdat per second.
    ASSERT_GE(boxes.size(), 8u);
    ASSERT_EQ(boxes[6].type, "moof");
    ASSERT_EQ(boxes[7].type, "mdat");
    struct Row {
        const char *where;
        std::size_t cut; // bytes kept
        double seconds;
    };
    const Row rows[] = {
        // The third fragment's header gives its length; its pictures are partly there.
        {"in the third fragment's pictures", boxes[7].offset + boxes[7].size / 2, 3.0},
        // Past its sequence number, in its picture track's box, where FFmpeg's walk fails.
        {"in the third fragment's header", boxes[6].offset + 40, 0.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.where);
        const std::string cut = home.scratch() + "/cut.m4v";
        ASSERT_TRUE(sample::writeFile(cut, {bytes.begin(), bytes.begin() + long(row.cut)}));
        const MediaFacts facts = probeMedia(cut);
        EXPECT_TRUE(facts.readable);
        EXPECT_TRUE(facts.hasAudioStream);
        EXPECT_NEAR(facts.durationSeconds, row.seconds, 0.05);
    }
}

TEST(MediaProbe, UnreadableFilesHaveNoSoundAndSayWhy)
{
    TempHome home;
    const std::string folder = home.scratch();
    // A file with sound whose track list, at its end, is cut away.
    ASSERT_TRUE(sample::makeKeptClip(folder + "/sound.m4v", 1.0, true));
    ASSERT_TRUE(sample::remux(folder + "/sound.m4v", folder + "/whole.mp4", "mp4"));
    ASSERT_TRUE(hasAudioStream(folder + "/whole.mp4"));
    const std::vector<std::uint8_t> bytes = sample::readFile(folder + "/whole.mp4");
    ASSERT_TRUE(sample::writeFile(folder + "/cut.mp4",
                                  {bytes.begin(), bytes.begin() + bytes.size() * 2 / 3}));
    ASSERT_TRUE(sample::writeFile(folder + "/empty.m4v", {}));
    ASSERT_TRUE(sample::writeFile(folder + "/text.m4v", {'n', 'o', 't', ' ', 'a', ' ', 'v'}));
    for (const char *name : {"missing.m4v", "empty.m4v", "text.m4v", "cut.mp4"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        LogCapture log;
        const MediaFacts facts = probeMedia(path);
        EXPECT_FALSE(facts.readable);
        EXPECT_FALSE(facts.hasAudioStream);
        EXPECT_EQ(facts.durationSeconds, 0.0);
        const std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("cannot read media file " + path + ": "), std::string::npos)
            << lines[0];
    }
}

} // namespace
