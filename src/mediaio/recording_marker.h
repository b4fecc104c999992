#pragma once

#include <string>
#include <vector>

// The mark of a video file whose writing has not finished: the hidden file
// ".<video file name>.recording" beside the video, holding the time the writing started. The
// writer makes the mark before the video's first byte, holds a lock on it while it writes and
// removes it once the file is complete. So a mark that no one holds belongs to a recording that a
// crash, a kill or a power loss cut off, and a finished video (one waiting for its library
// export, say) has none.
class RecordingMarker {
public:
    // A video whose writing was cut off.
    struct Cut {
        std::string videoPath;
        std::string markerPath;
        double startSeconds = 0.0; // when its writing started, seconds since 1970
    };

    RecordingMarker() = default;
    ~RecordingMarker(); // lets go of the mark without removing it: the video stays marked
    RecordingMarker(const RecordingMarker &) = delete;
    RecordingMarker &operator=(const RecordingMarker &) = delete;

    // Marks the video at `videoPath` as being written since `startSeconds` (seconds since 1970),
    // letting go of a mark held before. False, with `error`, when the mark cannot be made or
    // another writer holds the video's mark.
    bool mark(const std::string &videoPath, double startSeconds, std::string &error);

    // Removes the mark: the video is complete. Does nothing when no mark is held.
    void clear();
    // Lets go of the mark and leaves it: the video stays marked for recovery (findCut), as if
    // its writer had been cut off. Does nothing when no mark is held.
    void letGo() { release(); }

    // The cut recordings in `folder` and the folders below it (links are not followed). Marks
    // that a writer holds, in this process or another, are left out. Runs on the calling thread.
    static std::vector<Cut> findCut(const std::string &folder);

    // Where the mark of the video at `videoPath` lies.
    static std::string markerPathFor(const std::string &videoPath);

private:
    void release();

    int fd_ = -1; // the open mark, locked; -1 when none is held
    std::string markerPath_;
};
