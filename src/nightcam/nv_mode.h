#pragma once

// The night-vision presets: how far the camera's sensitivity and exposure time are raised.
enum class NVMode : int {
    normal = 0, // automatic exposure on the back camera
    high = 1,
    max = 2,
};
