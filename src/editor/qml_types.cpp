/*
 * Lets QML name both screen classes but leaves constructing them to C++.
 */
#include "editor/qml_types.h"

#include <QtQml/qqml.h>

#include "editor/crop_view_controller.h"
#include "editor/edit_view_controller.h"

void registerEditorQmlTypes()
{
    // QML reports this text as the error when a file instantiates either type.
    const char *why = "made by the editor's screens";
    qmlRegisterUncreatableType<EditViewController>("Nocterra", 1, 0, "EditViewController", why);
    qmlRegisterUncreatableType<CropViewController>("Nocterra", 1, 0, "CropViewController", why);
}
