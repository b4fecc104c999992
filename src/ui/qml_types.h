#pragma once

// Registers the interface layer's types with QML as module "Nocterra" 1.0: ImageViewItem, which
// QML creates, and the view models, which only controllers make.
void registerNocterraQmlTypes();
