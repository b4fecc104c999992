#pragma once

// Registers the photo editor's screens with QML (module "Nocterra" 1.0) as uncreatable types.
// Call before loading their interface files.
void registerEditorQmlTypes();
