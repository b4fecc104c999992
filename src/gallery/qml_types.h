#pragma once

// Registers the gallery's and the preview's controllers and views with QML (module "Nocterra"
// 1.0) as uncreatable types. Call before loading their interface files.
void registerGalleryQmlTypes();
