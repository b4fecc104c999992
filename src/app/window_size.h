#pragma once

#include <QSize>

#include <optional>

class UserDefaults;

// The size the app's window opens at on a desktop, in logical pixels (the screen's pixels divided
// by its scale), and the size it remembers from the last run. A phone fills its screen instead
// (SceneDelegate::prefersFullScreen), and then none of this applies.
//
// A window opens phone-shaped: portrait 9:16 at 90 % of the screen's free height, never below
// kMinimum, the size the screens are drawn for. A size the user left last time wins. Either
// way the window stays within the screen's free area: on a screen lower than a phone (1280x1024
// at scale 2 is 640x512) a window that overhung it would hide the shutter, and every screen
// also lays out at kMinimumSide x 512. Only a side below kMinimumSide is never made.
class WindowSize {
public:
    // The smallest window the app opens: a phone's logical size.
    static constexpr QSize kMinimum{360, 640};
    // The smallest window the user may make, either way round: a phone held sideways.
    static constexpr int kMinimumSide = 360;
    // The user defaults key of the last size: "<width>x<height>".
    static constexpr const char *kKey = "windowSize";

    // The opening size on a screen whose free area is `available` (empty when unknown).
    static QSize initial(QSize available, std::optional<QSize> remembered);

    // The size stored in `defaults`; none when there is none or it is malformed.
    static std::optional<QSize> remembered(const UserDefaults &defaults);
    // Stores `size` for the next start; an empty size is not stored.
    static void remember(UserDefaults &defaults, QSize size);
};
