#pragma once

// Registers the settings screen's controller with QML (module "Nocterra" 1.0) as an uncreatable
// type. Call before loading its interface file.
void registerSettingsQmlTypes();
