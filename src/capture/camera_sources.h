#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/camera_info.h"
#include "capture/camera_source.h"

// Makers of the camera sources the app and the command-line tool choose from.

// Every camera of the machine, in the order they are offered: the cameras PipeWire serves, where
// CameraAccess has granted them (back before front), then the V4L2 capture devices PipeWire
// does not serve. None where the user refused the access.
std::vector<CameraInfo> listCameras();

// A source that films `first` and switches to `second` (the same camera where there is no other
// of its kind). PipeWire cameras connect the way CameraAccess says.
std::unique_ptr<CameraSource> makeCameraSource(const CameraInfo &first, const CameraInfo &second);

// The camera `id` names: a V4L2 device path ("/dev/video2"), else a PipeWire node name.
std::unique_ptr<CameraSource> makeNamedCameraSource(const std::string &id);

// Where a PipeWire connection goes, by CameraAccess: in a sandbox a descriptor of the portal's
// (owned by the caller), elsewhere -1 for the user's daemon; none when this app may not use
// cameras.
std::optional<int> cameraRemoteFd();

// The first camera of listCameras(), or the synthetic night scene where there is none: for
// programs that must film something (tests, benchmarks). The app says when there is no camera.
std::unique_ptr<CameraSource> makeDefaultCameraSource();

// The synthetic night scene: the same frames for the same seed.
std::unique_ptr<CameraSource> makeSyntheticCameraSource(std::uint64_t seed = 1);

// A V4L2 webcam, e.g. "/dev/video0" (back); a second device, if any, serves as the front camera.
std::unique_ptr<CameraSource> makeV4l2CameraSource(const std::string &device);

// A camera that PipeWire serves: the nodes named in `nodes` (node.name; the back camera first, the
// front camera second). `remoteFd` gives, for each start, a descriptor to connect through (the
// camera portal's) or -1 for the user's PipeWire daemon; empty means -1.
std::unique_ptr<CameraSource> makePipeWireCameraSource(std::vector<std::string> nodes,
                                                       std::function<std::optional<int>()> remoteFd = {});

// A video file: `paced` plays it at its own frame rate like a camera (looping when `loop`);
// otherwise every frame is delivered as fast as it is handled, then the source finishes.
std::unique_ptr<CameraSource> makeVideoFileSource(const std::string &path, bool paced,
                                                  bool loop = false);
