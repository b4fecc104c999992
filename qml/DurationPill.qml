import QtQuick
import Nocterra

// A running recording's length, "00:01:23", on a dark pill with a red dot while recording.
Rectangle {
    id: root

    property string text
    property bool recording: false

    width: row.width + 20
    height: 28
    radius: 14
    color: Theme.pill

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 8

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: Theme.recording
            visible: root.recording
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: Theme.text
            font.pixelSize: 14
            font.bold: true
            font.family: "monospace"
        }
    }
}
