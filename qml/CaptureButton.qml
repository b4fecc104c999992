import QtQuick
import QtQuick.Controls
import Nocterra

// The shutter of one mode, bound to the controller's capture button: `iconSource` at rest,
// `activeIconSource` while `active` (recording, exposing). A press emits activated().
AbstractButton {
    id: root

    required property Button model
    required property url iconSource
    property url activeIconSource: iconSource
    property bool active: model.selected
    // The time of the capture under way, shown above the ring ("00:05"); empty: none.
    property string ringText: ""

    signal activated()

    implicitWidth: 80
    implicitHeight: 80
    visible: !model.hidden
    enabled: model.enabled
    opacity: enabled ? 1 : 0.4
    focusPolicy: Qt.NoFocus
    Accessible.name: text
    onClicked: activated()

    contentItem: Image {
        source: root.active ? root.activeIconSource : root.iconSource
        sourceSize: Qt.size(160, 160)
        scale: root.pressed ? 0.92 : 1
        smooth: true

        Behavior on scale {
            NumberAnimation { duration: 80 }
        }

        Rectangle {
            objectName: root.objectName + ".ring"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.top
            anchors.bottomMargin: 4
            width: ringLabel.implicitWidth + 16
            height: ringLabel.implicitHeight + 6
            radius: height / 2
            color: "#cc000000"
            visible: root.ringText !== ""

            Text {
                id: ringLabel

                anchors.centerIn: parent
                text: root.ringText
                color: Theme.accent
                font.pixelSize: Theme.fontNormal
                font.bold: true
            }
        }
    }
}
