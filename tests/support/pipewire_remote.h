#pragma once

#include <chrono>
#include <string>
#include <vector>

// What a PipeWire client sees through a remote handed to it as a file descriptor (the camera
// portal's OpenPipeWireRemote): libpipewire connects with pw_context_connect_fd and reads the
// registry, as a camera source does.
struct RemoteVideoSources {
    bool connected = false;         // the core answered through the descriptor
    std::string error;              // why not, or the error the daemon sent
    std::vector<std::string> names; // node.name of the Video/Source nodes listed, in order
};

// Connects through `fd`, which it takes over, and reads the registry until the Video/Source
// node named `awaited` is listed (the session manager may grant a portal's client its cameras
// a little after it connected) or `timeout` passes.
RemoteVideoSources
videoSourcesThroughRemote(int fd, const std::string &awaited,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));
