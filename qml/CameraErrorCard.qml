import QtQuick
import Nocterra

// Over the live picture when the camera cannot start or stopped delivering: what happened, in
// the camera's words, and a button that tries again.
Rectangle {
    id: root

    required property CameraViewController controller

    objectName: "cameraError"
    width: Math.min(parent.width - 40, 320)
    height: errorColumn.implicitHeight + 32
    radius: 14
    color: Theme.panel
    visible: !root.controller.cameraErrorLabel.hidden

    Column {
        id: errorColumn

        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 14

        Text {
            objectName: "cameraErrorLabel"
            width: parent.width
            text: root.controller.cameraErrorLabel.text
            color: Theme.text
            font.pixelSize: Theme.fontNormal
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        TextButton {
            objectName: "retryCameraButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Try again")
            prominent: true
            onClicked: root.controller.retryCameraAction()
        }
    }
}
