#pragma once

class CameraController;

// What the sliders panel tells the camera screen, and what it borrows from it. Main thread only.
class SlidersViewDelegate {
public:
    virtual ~SlidersViewDelegate() = default;

    // The amplification slider moved to `value`.
    virtual void ampValueDidChange(float value) = 0;
    // The colour slider moved to `value`.
    virtual void colorValueDidChange(float value) = 0;
    // The user asked for the neutral settings back.
    virtual void refreshRequested() = 0;
    // The night-vision pipeline, whose transform filter the zoom slider drives.
    virtual CameraController *nightVisionPipeline() = 0;
};
