#pragma once

// The application's delegate as screens reach it: the interface orientations the application
// allows now, a mask of the platform's bits. Each screen writes its mask as it appears; the
// window follows it where the platform lets an app choose (on Linux the compositor turns the
// screen, so the mask is the screens' shared record of what they allow).
// Main thread only.
class ApplicationDelegate {
public:
    // The mask bits.
    static constexpr int kPortrait = 2;
    static constexpr int kPortraitUpsideDown = 4;
    static constexpr int kLandscapeRight = 8;
    static constexpr int kLandscapeLeft = 16;
    static constexpr int kAll = kPortrait | kPortraitUpsideDown | kLandscapeRight | kLandscapeLeft;

    virtual ~ApplicationDelegate() = default;

    virtual int orientation() const = 0;
    virtual void setOrientation(int mask) = 0;

    // The delegate of the running application; null until one is installed (screens then have
    // no mask to write). Borrowed: it must outlive its use.
    static ApplicationDelegate *current();
    static void install(ApplicationDelegate *delegate);
};
