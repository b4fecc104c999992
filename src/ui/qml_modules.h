#pragma once

class QQmlEngine;

// The app's QML modules (Nocterra, which imports the layers' Nocterra.Ui, Nocterra.CameraScreen,
// Nocterra.Gallery, Nocterra.Editor and Nocterra.Settings) lie in the resources under
// qrc:/qt/qml, a folder Qt 6.4 does not search by default: adds it to `engine`'s import path.
// Call before the engine loads a file that imports them.
void addNocterraImportPath(QQmlEngine &engine);
