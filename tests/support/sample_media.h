#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <string>
#include <vector>

// Real files for the media tests.
namespace sample {

// A B, G, R picture of `size`: dark blue, with a red block over the top-left quarter, so that
// a turned or mirrored copy is easy to tell apart.
cv::Mat markedPicture(cv::Size size);

// `picture` encoded as JPEG (quality 95) or PNG.
std::vector<std::uint8_t> jpeg(const cv::Mat &picture);
std::vector<std::uint8_t> png(const cv::Mat &picture);

// `jpeg` with its frame header claiming `size`, and `png` with its IHDR claiming `size` (its
// checksum made right): the few bytes that make a small file claim a giant picture.
std::vector<std::uint8_t> jpegClaimingSize(std::vector<std::uint8_t> jpeg, cv::Size size);
std::vector<std::uint8_t> pngClaimingSize(std::vector<std::uint8_t> png, cv::Size size);

// Writes `bytes` to `path`; false on failure.
bool writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes);
std::vector<std::uint8_t> readFile(const std::string &path);

// Makes an H.264 MPEG-4 clip with the ffmpeg program: `seconds` long at 30 frames/s, every
// frame looking like markedPicture(`size`). False when ffmpeg fails.
bool makeClip(const std::string &path, cv::Size size, double seconds = 0.2);

// Makes a clip the way the app keeps its videos: fragmented MPEG-4 (movflags
// frag_keyframe+empty_moov+default_base_moof) with a key frame, so a fragment, every second;
// H.264 at 30 frames/s of ffmpeg's moving test pattern (colour bars, 320 x 240), `seconds` long,
// with an AAC sound track of a 440 Hz tone when `withSound`. False when ffmpeg fails.
bool makeKeptClip(const std::string &path, double seconds, bool withSound);

// Makes a 3 s H.264 clip of 90 frames at 30 frames/s (moving noise, 320 x 240, so that every
// frame takes room) and writes garbage over a thirtieth of the file in its middle: a few frames
// cannot be decoded, the ones after them can. False when ffmpeg fails.
bool makeClipWithDamagedMiddle(const std::string &path);

// Copies `clip` to `path` with display rotation metadata: ffmpeg's "rotate" tag of `degrees`
// (90, 180 or 270). A stream copy keeps the tag as the track's display matrix; encoding in
// FFmpeg 5.1 drops it. False when ffmpeg fails.
bool copyWithRotation(const std::string &clip, const std::string &path, int degrees);

// Copies the tracks of `clip` unchanged into a new file of ffmpeg's container `format` ("mp4"
// writes the track list at the end of the file, "mpegts" has none, only packets). False when
// ffmpeg fails.
bool remux(const std::string &clip, const std::string &path, const std::string &format);

// The first frame of `path` as the ffmpeg program shows it (it applies the rotation metadata).
cv::Mat ffmpegFirstFrame(const std::string &path, const std::string &scratchFolder);

} // namespace sample
