#pragma once

#include <string>

// What a player needs to know of a media file before it plays it.
struct MediaFacts {
    bool readable = false; // false: nothing below is known
    bool hasAudioStream = false;
    // The length of the longest track, in seconds; 0 when unknown.
    double durationSeconds = 0.0;
};

// The facts of the media file at `path`. Reads only the file's header when that names its tracks
// (MPEG-4, fragmented or not: the demuxer also walks the fragments' headers for their lengths),
// else the first packets. An unreadable file gives the defaults, with a logged reason. Runs on
// the calling thread, which may be any thread; a kept video takes a few milliseconds.
MediaFacts probeMedia(const std::string &path);

// Whether the media file at `path` has a sound track; false when it cannot be read.
bool hasAudioStream(const std::string &path);
