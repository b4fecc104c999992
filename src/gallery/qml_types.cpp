#include "gallery/qml_types.h"

#include <QtQml/qqml.h>

#include "gallery/share_sheet.h"

void registerGalleryQmlTypes()
{
    const char *why = "made by the preview screen";
    qmlRegisterUncreatableType<ShareSheet>("Nocterra", 1, 0, "ShareSheet", why);
}
