/*
 * Lets QML name the settings controller's type and use its properties, while creating one there
 * fails with the given message.
 */
#include "settings/qml_types.h"

#include <QtQml/qqml.h>

#include "settings/settings_view_controller.h"

void registerSettingsQmlTypes()
{
    qmlRegisterUncreatableType<SettingsViewController>("Nocterra", 1, 0, "SettingsViewController",
                                                       "made by the navigation stack");
}
