import QtQuick
import Nocterra

// Over the live picture while there is nothing to film: why, what the user can do, and the
// button that films the demo scene instead.
Rectangle {
    id: root

    required property CameraViewController controller

    objectName: "noCamera"
    width: Math.min(parent.width - 40, 320)
    height: noCameraColumn.implicitHeight + 36
    radius: 14
    color: Theme.panel
    visible: !root.controller.noCameraLabel.hidden

    Column {
        id: noCameraColumn

        anchors.centerIn: parent
        width: parent.width - 36
        spacing: 12

        Text {
            objectName: "noCameraLabel"
            width: parent.width
            text: root.controller.noCameraLabel.text
            color: Theme.text
            font.pixelSize: Theme.fontLarge
            font.bold: true
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            width: parent.width
            text: root.controller.noCameraDetailLabel.text
            color: Theme.dimText
            font.pixelSize: Theme.fontNormal
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        TextButton {
            objectName: "useDemoSceneButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Use the demo scene")
            prominent: true
            onClicked: root.controller.useDemoSceneAction()
        }
    }
}
