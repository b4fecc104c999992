#pragma once

#include "platform/orientation.h"

// The values every screen of the process shares, beside the application delegate's orientation
// mask: they outlive any one screen, so that a screen coming back finds them as they were left.
// Main thread only.
namespace shared_values {

// True from a camera screen's will-appear to its did-appear, cleared when the gallery opens;
// the camera screen ignores orientation changes meanwhile.
bool cameraAppearing();
void setCameraAppearing(bool appearing);

// The device orientation last applied to the camera screen's controls: portrait, landscape left
// or landscape right; portrait at first.
DeviceOrientation lastDeviceOrientation();
// Stores `reading` when it says how the device is held: portrait, landscape left or right, and
// upside down where `upsideDownAllowed`. A flat (face up or down) or unknown reading keeps the
// last one, which photographs are then turned by. Returns whether it was stored.
bool noteDeviceOrientation(DeviceOrientation reading, bool upsideDownAllowed = false);

// The preview must read the media store again as it appears (the editor kept a photograph).
bool previewNeedsReload();
void setPreviewNeedsReload(bool reload);

} // namespace shared_values
