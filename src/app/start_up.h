#pragma once

#include "camera_screen/camera_view_controller.h"

struct CommandLine;

// Sets up the process-wide services as `options` ask, before any of them is used: the device's
// starting orientation, the camera both engines film with (the shared night-vision pipeline's,
// and the long-exposure engine's through the returned collaborators), and the recovery of
// recordings a crash cut off (on a pool thread, so the window opens meanwhile).
// Main thread, once.
CameraViewController::Collaborators startServices(const CommandLine &options);
