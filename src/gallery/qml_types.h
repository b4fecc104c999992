#pragma once

// Registers the gallery's types with QML as module "Nocterra" 1.0: ShareSheet, made by C++ only.
void registerGalleryQmlTypes();
