#pragma once

// Registers the editor's controllers with QML (module "Nocterra" 1.0) as uncreatable types.
// Call before loading their interface files.
void registerEditorQmlTypes();
