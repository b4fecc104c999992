#pragma once

#include <opencv2/core/types.hpp>

#include <string>

// Large media stores for the gallery's benchmarks, made fast: one sample photograph and one
// sample video, hard-linked under as many kept names as needed.
namespace sample_store {

// A folder for the samples, removed at exit.
std::string scratch();

// A JPEG night picture of `size` with detail (lights, noise) so that it codes like a photograph;
// written to `path`, which is returned.
std::string photo(cv::Size size, const std::string &path);

// A 2 s 1080p H.264 video in scratch() (made once with the ffmpeg program).
std::string video();

// Empties the media folder and fills it with `count` items named as kept ones, newest last:
// links to `photo`, every `videoEvery`-th (0: none) to `video`.
void fill(int count, const std::string &photo, const std::string &video, int videoEvery);

// The process's resident memory, in megabytes.
double residentMegabytes();

} // namespace sample_store
