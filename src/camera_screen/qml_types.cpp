#include "camera_screen/qml_types.h"

#include <QtQml/qqml.h>

#include "camera_screen/camera_view_controller.h"
#include "camera_screen/custom_slider.h"
#include "camera_screen/sliders_view.h"
#include "camera_screen/view_controller.h"

void registerCameraScreenQmlTypes()
{
    const char *why = "made by the camera screen";
    qmlRegisterUncreatableType<CameraViewController>("Nocterra", 1, 0, "CameraViewController",
                                                     why);
    qmlRegisterUncreatableType<SlidersView>("Nocterra", 1, 0, "SlidersView", why);
    qmlRegisterUncreatableType<CustomSlider>("Nocterra", 1, 0, "CustomSlider", why);
    // The second face is made by the interface over the camera screen it is given as `core`.
    qmlRegisterType<ViewController>("Nocterra", 1, 0, "ViewController");
}
