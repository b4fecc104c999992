/*
 * Holds three process-wide values in plain file-local variables, without locks or change signals,
 * so readers must ask again.
 */
#include "ui/shared_values.h"

namespace {

// Main thread only.
bool appearing = false;
DeviceOrientation lastOrientation = DeviceOrientation::portrait;
bool needsReload = false;

} // namespace

namespace shared_values {

bool cameraAppearing() { return appearing; }

void setCameraAppearing(bool value) { appearing = value; }

DeviceOrientation lastDeviceOrientation() { return lastOrientation; }

bool noteDeviceOrientation(DeviceOrientation reading, bool upsideDownAllowed)
{
    switch (reading) {
    case DeviceOrientation::portrait:
    case DeviceOrientation::landscapeLeft:
    case DeviceOrientation::landscapeRight:
        break;
    case DeviceOrientation::portraitUpsideDown:
        if (!upsideDownAllowed)
            return false;
        break;
    default:
        return false;
    }
    lastOrientation = reading;
    // True means accepted, not changed: portrait noted twice returns true both times.
    return true;
}

// Reading does not clear the flag; it stays true until a caller sets false.
bool previewNeedsReload() { return needsReload; }

void setPreviewNeedsReload(bool reload) { needsReload = reload; }

} // namespace shared_values
