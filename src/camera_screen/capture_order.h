#pragma once

#include <cstdint>

// Which capture the gallery button shows: captures are numbered as they start, and a picture is
// shown only when its capture started after the one shown. Keeping runs off the main thread and
// a photograph may take longer to keep than the video after it: without the order an older
// capture would cover a newer one.
// Main thread only.
class CaptureOrder {
public:
    // The number of a capture starting now.
    std::uint64_t begin() { return ++started_; }

    // Whether the picture of capture `order` goes on the button; when it does, it is the one
    // shown from now on. Order 0 (a capture without a number) is never shown.
    bool show(std::uint64_t order)
    {
        if (order <= shown_)
            return false;
        shown_ = order;
        return true;
    }

private:
    std::uint64_t started_ = 0;
    std::uint64_t shown_ = 0;
};
