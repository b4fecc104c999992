#pragma once

// Registers the camera screen's types with QML as module "Nocterra" 1.0: CameraViewController,
// SlidersView and CustomSlider, all made by C++ only.
void registerCameraScreenQmlTypes();
