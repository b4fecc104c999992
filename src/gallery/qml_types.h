#pragma once

// Registers the gallery's and the preview's controllers and views, the player and the share sheet
// with QML (module "Nocterra" 1.0) as uncreatable types. Call before loading their interface
// files.
void registerGalleryQmlTypes();
