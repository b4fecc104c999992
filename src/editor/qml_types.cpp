#include "editor/qml_types.h"

#include <QtQml/qqml.h>

#include "editor/crop_view_controller.h"

void registerEditorQmlTypes()
{
    const char *why = "made by the photo editor";
    qmlRegisterUncreatableType<CropViewController>("Nocterra", 1, 0, "CropViewController", why);
}
