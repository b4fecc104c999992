#include "gallery/qml_types.h"

#include <QtQml/qqml.h>

#include "gallery/player_view_controller.h"

void registerGalleryQmlTypes()
{
    const char *why = "made by the gallery's screens";
    qmlRegisterUncreatableType<PlayerViewController>("Nocterra", 1, 0, "PlayerViewController", why);
}
