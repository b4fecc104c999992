#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/camera_info.h"

// The cameras that PipeWire serves, its Video/Source nodes, as the camera list offers them (see
// cameraOf()), kept up to date while the list lives: a camera plugged in or removed later is
// reported to the change handler and shows in cameras(). The list has a connection and thread
// loop of its own.
class PipeWireCameraList {
public:
    enum class Change { Added, Removed };
    // Runs on the list's own thread (the app posts it to its main thread); must not destroy the
    // list. `camera` is the one added, or the one that went.
    using ChangeHandler = std::function<void(Change change, const CameraInfo &camera)>;

    // Connects through the descriptor that `remoteFd` gives (its ownership passes to the list;
    // the camera portal gives such descriptors), or to the user's daemon when it gives -1 or is
    // empty, and takes the cameras there are, waiting at most `timeout` for the daemon to list
    // them. `onChange` hears of the cameras added and removed after that. Without a daemon the
    // list is empty, which is logged once, and stays empty.
    explicit PipeWireCameraList(std::function<std::optional<int>()> remoteFd = {}, ChangeHandler onChange = {},
                                std::chrono::milliseconds timeout = std::chrono::seconds(1));
    // Disconnects; no change handler runs after it returns.
    ~PipeWireCameraList();
    PipeWireCameraList(const PipeWireCameraList &) = delete;
    PipeWireCameraList &operator=(const PipeWireCameraList &) = delete;

    // The cameras now: those on the back first, then those that do not say where they are, then
    // those on the front; otherwise in the order the daemon lists them. Any thread.
    std::vector<CameraInfo> cameras() const;

    // The cameras there are now, listed once (within about `timeout`).
    static std::vector<CameraInfo>
    list(std::function<std::optional<int>()> remoteFd = {},
         std::chrono::milliseconds timeout = std::chrono::seconds(1));

    using Properties = std::map<std::string, std::string>;
    // The camera that a Video/Source node's properties describe, with those of the device it
    // belongs to: its node.name as the id; its node.description, else node.nick, else the name;
    // where it looks out of from api.libcamera.location ("front", "back"; "external" or none:
    // not said); the V4L2 device it serves from api.v4l2.path, else an object.path of the form
    // "v4l2:/dev/videoN", the node's first, then its device's.
    static CameraInfo cameraOf(const Properties &node, const Properties &device);

private:
    // The connection, the registry and what it listed (defined in the .cpp).
    class Impl;
    std::unique_ptr<Impl> impl_;
};
