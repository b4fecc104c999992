/*
 * Makes the C++ view models known to QML, so that interface files can name them as types and bind
 * to their properties, while an attempt to create one there fails. The single function has to run
 * before the engine loads a file that imports the module.
 */
#include "ui/qml_types.h"

#include <QtQml/qqml.h>

#include "ui/activity_indicator.h"
#include "ui/button.h"
#include "ui/collection_view.h"
#include "ui/image_view_item.h"
#include "ui/label.h"
#include "ui/layout_constraint.h"
#include "ui/navigation_controller.h"
#include "ui/screen.h"
#include "ui/scroll_view.h"
#include "ui/slider.h"
#include "ui/view.h"

void registerNocterraQmlTypes()
{
    ImageViewItem::registerQmlType();
    // The engine reports this text when an interface file tries to create one of the types below,
    // which arrive in QML only as objects made in C++.
    const char *why = "made by the screen controllers";
    qmlRegisterUncreatableType<View>("Nocterra", 1, 0, "View", why);
    qmlRegisterUncreatableType<Button>("Nocterra", 1, 0, "Button", why);
    qmlRegisterUncreatableType<Label>("Nocterra", 1, 0, "Label", why);
    qmlRegisterUncreatableType<Slider>("Nocterra", 1, 0, "Slider", why);
    qmlRegisterUncreatableType<ActivityIndicator>("Nocterra", 1, 0, "ActivityIndicator", why);
    qmlRegisterUncreatableType<CollectionView>("Nocterra", 1, 0, "CollectionView", why);
    qmlRegisterUncreatableType<ScrollView>("Nocterra", 1, 0, "ScrollView", why);
    qmlRegisterUncreatableType<LayoutConstraint>("Nocterra", 1, 0, "LayoutConstraint", why);
    qmlRegisterUncreatableType<Screen>("Nocterra", 1, 0, "Screen", why);
    qmlRegisterUncreatableType<NavigationController>("Nocterra", 1, 0, "NavigationController",
                                                     why);
}
