import QtQuick
import QtQuick.Controls
import Nocterra

// The camera screen in one of its two faces over the same controller: the portrait face, whose
// controls turn with the device, or the dual face with its portrait and landscape sets, for
// windows wider than tall (or when the app forces one). Changing the window's shape changes the
// face; the mode and any capture under way stay, as they are the controller's.
Item {
    id: root

    required property CameraViewController controller
    readonly property bool dual: controller.face === CameraViewController.DualFace
                                 || (controller.face === CameraViewController.ShapeFace
                                     && width > height)
    readonly property bool onTop: StackView.status === StackView.Active

    objectName: "cameraScreen"
    onDualChanged: controller.faceShown(dual)
    Component.onCompleted: controller.faceShown(dual)

    ViewController {
        id: dualFace

        core: root.controller
        viewSize: Qt.size(root.width, root.height)
    }

    Loader {
        anchors.fill: parent
        sourceComponent: root.dual ? dualComponent : portraitComponent
    }
    Component {
        id: portraitComponent

        PortraitCameraScreen {
            controller: root.controller // qmllint disable unqualified
            onTop: root.onTop // qmllint disable unqualified
        }
    }
    Component {
        id: dualComponent

        DualCameraScreen {
            controller: root.controller // qmllint disable unqualified
            face: dualFace // qmllint disable unqualified
            onTop: root.onTop // qmllint disable unqualified
        }
    }
}
