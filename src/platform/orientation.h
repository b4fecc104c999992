#pragma once

// The phone platform's two orientations, with its numbers.
//
// A device orientation says how the device is held; an interface orientation how the interface
// is turned on its screen. Their landscape cases are named from opposite sides: a device held in
// landscape left (turned a quarter counter-clockwise, the home button on the right, its right
// edge up) shows its interface upright in landscape right, and both are number 3.

enum class DeviceOrientation {
    unknown = 0,
    portrait = 1,           // upright: the top edge up
    portraitUpsideDown = 2, // the top edge down
    landscapeLeft = 3,      // turned counter-clockwise: the right edge up
    landscapeRight = 4,     // turned clockwise: the left edge up
    faceUp = 5,
    faceDown = 6,
};

enum class InterfaceOrientation {
    unknown = 0,
    portrait = 1,
    portraitUpsideDown = 2,
    landscapeRight = 3, // the home button on the right
    landscapeLeft = 4,  // the home button on the left
};

// The interface orientation that reads upright on a device held in `orientation`; unknown when
// the device lies flat or its orientation is unknown.
constexpr InterfaceOrientation interfaceOrientationFor(DeviceOrientation orientation)
{
    switch (orientation) {
    case DeviceOrientation::portrait:
        return InterfaceOrientation::portrait;
    case DeviceOrientation::portraitUpsideDown:
        return InterfaceOrientation::portraitUpsideDown;
    case DeviceOrientation::landscapeLeft:
        return InterfaceOrientation::landscapeRight;
    case DeviceOrientation::landscapeRight:
        return InterfaceOrientation::landscapeLeft;
    case DeviceOrientation::unknown:
    case DeviceOrientation::faceUp:
    case DeviceOrientation::faceDown:
        break;
    }
    return InterfaceOrientation::unknown;
}

// Portrait-shaped: portrait or portrait upside down. Any other interface is laid out landscape.
constexpr bool isPortrait(InterfaceOrientation orientation)
{
    return orientation == InterfaceOrientation::portrait ||
           orientation == InterfaceOrientation::portraitUpsideDown;
}
