#pragma once

// Registers the camera screen's types with QML as module "Nocterra" 1.0: CameraViewController,
// SlidersView and CustomSlider, made by C++ only, and ViewController, the second face, which
// the interface makes over a camera screen.
void registerCameraScreenQmlTypes();
