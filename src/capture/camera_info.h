#pragma once

#include <optional>
#include <string>

#include "capture/camera_source.h"

// One camera of the machine, as the camera list offers it to the user.
struct CameraInfo {
    enum class Kind {
        PipeWire, // a PipeWire Video/Source node (a webcam, a phone's libcamera sensor)
        V4l2,     // a V4L2 capture node that PipeWire does not serve
    };

    Kind kind = Kind::PipeWire;
    // What `--camera` accepts and the settings remember: the PipeWire node's name, or the
    // device path ("/dev/video2").
    std::string id;
    // For people: the node's description ("Integrated Camera"), else the id.
    std::string description;
    // Which side of the device it looks out of, where the camera says so.
    std::optional<CameraSource::Position> location;
    // The V4L2 device a PipeWire node serves (its api.v4l2.path), so that the device is not
    // listed twice; empty for other nodes and for V4L2 cameras.
    std::string v4l2Path;

    friend bool operator==(const CameraInfo &, const CameraInfo &) = default;
};
