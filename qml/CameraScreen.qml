import QtQuick
import QtQuick.Controls
import Nocterra

// The camera screen in one of its two faces over the same controller: the portrait face, whose
// controls turn with the device, or the dual face with its portrait and landscape sets, for
// windows wider than tall (or when the app forces one). Changing the window's shape changes the
// face; the mode and any capture under way stay, as they are the controller's.
//
// The keys, in both faces, once the control the keyboard reached has not taken them (Space on a
// focused button presses that button): Space presses the mode's shutter; Left and Right (and Up
// and Down beside the landscape strip) go to the previous or next mode; T switches the torch;
// the digits pick the mode's durations (1 the shortest, 0 none). While the help is read, Escape,
// Back or Alt+Left close it and the other keys do nothing.
Item {
    id: root

    required property CameraViewController controller
    readonly property bool dual: controller.face === CameraViewController.DualFace
                                 || (controller.face === CameraViewController.ShapeFace
                                     && width > height)
    readonly property bool onTop: StackView.status === StackView.Active

    // Handles a key that reached the screen; whether it was the screen's.
    function pressKey(key, modifiers) {
        if (!root.onTop)
            return false
        const plain = (modifiers & ~(Qt.KeypadModifier | Qt.ShiftModifier)) === 0
        if (!root.controller.howToUseView.hidden) {
            if (key === Qt.Key_Escape || key === Qt.Key_Back
                    || (key === Qt.Key_Left && modifiers === Qt.AltModifier)) {
                root.controller.hideInfoViewAction()
                return true
            }
            // The help is read: the camera's keys do nothing meanwhile.
            return plain && key !== Qt.Key_Tab && key !== Qt.Key_Backtab
        }
        if (!plain)
            return false
        if (key >= Qt.Key_0 && key <= Qt.Key_9)
            return root.controller.chooseDuration(key - Qt.Key_0)
        const swipes = root.dual ? dualFace : root.controller
        switch (key) {
        case Qt.Key_Space:
            faces.item.pressShutter()
            return true
        case Qt.Key_Left:
            swipes.didSwipeWithGesture(2) // a swipe to the right: the previous mode
            return true
        case Qt.Key_Right:
            swipes.didSwipeWithGesture(1) // a swipe to the left: the next mode
            return true
        case Qt.Key_Up:
            if (!root.dual)
                return false
            dualFace.didSwipeWithGesture(ViewController.SwipeUp)
            return true
        case Qt.Key_Down:
            if (!root.dual)
                return false
            dualFace.didSwipeWithGesture(ViewController.SwipeDown)
            return true
        case Qt.Key_T:
            root.controller.flashAction(root.controller.flashButton)
            return true
        }
        return false
    }

    objectName: "cameraScreen"
    // The keys reach the screen while it is on top (the stack is a focus scope).
    focus: root.onTop
    onDualChanged: controller.faceShown(dual)
    Component.onCompleted: controller.faceShown(dual)
    Keys.onPressed: (event) => { event.accepted = root.pressKey(event.key, event.modifiers) }

    ViewController {
        id: dualFace

        core: root.controller
        viewSize: Qt.size(root.width, root.height)
    }

    Loader {
        id: faces

        anchors.fill: parent
        focus: true
        sourceComponent: root.dual ? dualComponent : portraitComponent
    }
    Component {
        id: portraitComponent

        PortraitCameraScreen {
            controller: root.controller // qmllint disable unqualified
        }
    }
    Component {
        id: dualComponent

        DualCameraScreen {
            controller: root.controller // qmllint disable unqualified
            face: dualFace // qmllint disable unqualified
        }
    }
}
