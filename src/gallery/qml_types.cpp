/*
 * Makes the gallery's C++ classes known to QML by name, so that interface files can use them as
 * types while the objects themselves come from C++.
 */
#include "gallery/qml_types.h"

#include <QtQml/qqml.h>

#include "gallery/gallery_cell.h"
#include "gallery/gallery_view_controller.h"
#include "gallery/item_deleter.h"
#include "gallery/player_view_controller.h"
#include "gallery/preview_view.h"
#include "gallery/preview_view_controller.h"
#include "gallery/share_sheet.h"

void registerGalleryQmlTypes()
{
    // The message QML reports when an interface file tries to create one of these types itself.
    // The same text stands in the QML_UNCREATABLE of the preview's classes, so change them
    // together.
    const char *why = "made by the gallery's screens";
    qmlRegisterUncreatableType<GalleryViewController>("Nocterra", 1, 0, "GalleryViewController",
                                                      why);
    qmlRegisterUncreatableType<GalleryCell>("Nocterra", 1, 0, "GalleryCell", why);
    qmlRegisterUncreatableType<PreviewViewController>("Nocterra", 1, 0, "PreviewViewController",
                                                      why);
    qmlRegisterUncreatableType<PreviewView>("Nocterra", 1, 0, "PreviewView", why);
    qmlRegisterUncreatableType<PlayerViewController>("Nocterra", 1, 0, "PlayerViewController",
                                                     why);
    qmlRegisterUncreatableType<ShareSheet>("Nocterra", 1, 0, "ShareSheet", why);
    qmlRegisterUncreatableType<ItemDeleter>("Nocterra", 1, 0, "ItemDeleter", why);
}
