import QtQuick
import QtQuick.Controls
import Nocterra

// The camera screen's bottom bar: the mode strip, the gallery button, the shutter of the mode and
// the camera switch. The shutter's ring shows the time of a capture under way.
Rectangle {
    id: root

    required property CameraViewController controller
    // The controls' turn in degrees (the controller's transform).
    required property real turn

    // Presses the shutter the current mode shows, as a tap on it would.
    function pressVisibleShutter() {
        shutters.pressVisibleShutter()
    }

    color: Theme.bar

    ModeStrip {
        width: parent.width
        height: Theme.touchTarget + 4
        controller: root.controller
    }

    AbstractButton {
        id: galleryButton

        objectName: "galleryButton"
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.verticalCenter: shutters.verticalCenter
        width: 56
        height: 56
        // Reached with Tab, pressed with Space or Return; a click leaves the keyboard focus.
        focusPolicy: Qt.TabFocus
        text: qsTr("Your photos and videos")
        Accessible.name: text
        Accessible.onPressAction: if (enabled) clicked()
        Keys.onReturnPressed: if (enabled) clicked()
        Keys.onEnterPressed: if (enabled) clicked()
        onClicked: root.controller.photoBrowserAction()

        contentItem: Turning {
            objectName: "galleryButton.icon"
            turn: root.turn

            Rectangle {
                anchors.fill: parent
                radius: 10
                color: Theme.thumbnailFill
                border.color: Theme.thumbnailBorder
                border.width: 2
            }
            Image {
                anchors.centerIn: parent
                width: 28
                height: 28
                source: "assets/gallery_placeholder.svg"
                sourceSize { width: 56; height: 56 }
                visible: root.controller.previewImgView.imageSize.width === 0
            }
            ImageViewItem {
                objectName: "previewImgView"
                anchors.fill: parent
                anchors.margins: 3
                view: root.controller.previewImgView
            }
        }

        FocusRing {
            control: galleryButton
            cornerRadius: 10
        }
    }

    CameraShutters {
        id: shutters

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18
        controller: root.controller
    }

    IconButton {
        objectName: "rotateCameraButton"
        anchors.right: parent.right
        anchors.rightMargin: 28
        anchors.verticalCenter: shutters.verticalCenter
        model: root.controller.rotateCameraButton
        iconSource: "assets/camera_switch.svg"
        iconSize: 30
        text: qsTr("Switch camera")
        turn: root.turn
        onActivated: root.controller.rotateCameraAction(root.controller.rotateCameraButton)
    }
}
