#pragma once

// Registers the gallery's types with QML as module "Nocterra" 1.0: PlayerViewController, made
// by C++ only.
void registerGalleryQmlTypes();
