#pragma once

#include <opencv2/core/types.hpp>

// Capture session presets: the frame size a camera is asked for.
enum class SessionPreset {
    High,        // the camera's high-quality video size: 1920 x 1080
    Low,         // a small preview size: 640 x 360
    Photo,       // the largest still size offered: 4032 x 3024 asked for
    Hd1920x1080,
    Hd3840x2160,
};

// Frame size asked for by a preset (width x height, landscape).
inline cv::Size frameSizeFor(SessionPreset preset)
{
    switch (preset) {
    case SessionPreset::Low:
        return {640, 360};
    case SessionPreset::Photo:
        return {4032, 3024};
    case SessionPreset::Hd3840x2160:
        return {3840, 2160};
    case SessionPreset::High:
    case SessionPreset::Hd1920x1080:
        break;
    }
    return {1920, 1080};
}
