import QtQuick
import Nocterra

// A countdown ("00:05") in large figures over the picture, shown while its label is.
Rectangle {
    id: root

    required property LabelModel label
    property real turn: 0

    width: figures.implicitWidth + 40
    height: figures.implicitHeight + 16
    radius: 16
    color: Theme.countdownFill
    visible: !label.hidden && label.text !== ""
    rotation: turn

    Behavior on rotation {
        NumberAnimation { duration: Theme.turnDuration; easing.type: Easing.InOutQuad }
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
