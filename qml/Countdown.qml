import QtQuick
import Nocterra

// A countdown ("00:05") in large figures over the picture, shown while its label is.
Turning {
    id: root

    required property LabelModel label

    width: figures.implicitWidth + 40
    height: figures.implicitHeight + 16
    visible: !label.hidden && label.text !== ""

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Theme.countdownFill
    }
    Text {
        id: figures

        anchors.centerIn: parent
        text: root.label.text
        color: Theme.text
        font.pixelSize: 56
        font.bold: true
    }
}
