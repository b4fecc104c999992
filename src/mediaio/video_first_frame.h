#pragma once

#include <optional>
#include <string>

#include "platform/image.h"

// The first frame of the video file at `path`, at full size, turned upright by the file's
// rotation metadata (a portrait recording gives a portrait image). None when the file cannot be
// opened or no frame can be decoded; `error` then says why. Logs nothing itself.
// Runs on the calling thread, which may be any thread.
std::optional<Image> videoFirstFrame(const std::string &path, std::string &error);
