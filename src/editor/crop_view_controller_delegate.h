#pragma once

#include <QRect>

class CropViewController;
class Image;

// What the crop screen tells the screen that presented it. Main thread only. The callbacks run
// inside the crop screen's own action: delete the controller later (deleteLater()), not from
// within them.
class CropViewControllerDelegate {
public:
    virtual ~CropViewControllerDelegate() = default;

    // The user pressed Done. `cropped` is the part of the picture the user kept, cut from the
    // handed picture's own pixels at full size and turned as the screen showed it (orientation
    // Up, the handed picture's scale). `cropRect` is that part in pixels of the turned picture
    // (the handed picture upright, then turned by `angle`); `angle` is the turn the user applied,
    // in degrees clockwise: 0, 90, 180 or 270.
    virtual void cropViewControllerDidCrop(CropViewController &controller, const Image &cropped,
                                           QRect cropRect, int angle) = 0;
    // The user left the crop screen without cropping.
    virtual void cropViewControllerDidCancel(CropViewController &controller) = 0;
};
