import QtQuick
import Nocterra

// A hint in a bubble that points down at what it explains.
Item {
    id: root

    property string text
    // The widest the bubble grows; its text wraps beyond.
    property real maximumWidth: parent ? parent.width - 32 : 300

    width: Math.min(bubble.wantedWidth, maximumWidth)
    height: bubble.height + 10

    Rectangle {
        id: bubble

        readonly property real wantedWidth: hint.implicitWidth + 28

        width: root.width
        height: hint.height + 20
        radius: 12
        color: Theme.accent

        Text {
            id: hint

            anchors.centerIn: parent
            width: parent.width - 28
            text: root.text
            color: Theme.textOnAccent
            font.pixelSize: 13
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: bubble.height - 7
        width: 14
        height: 14
        rotation: 45
        color: Theme.accent
    }
}
