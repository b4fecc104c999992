import QtQuick
import QtQuick.Controls as Controls
import Nocterra

// One row of a sheet, as wide as the sheet: an icon and a label, the whole row a touch target;
// a press emits clicked().
Controls.AbstractButton {
    id: root

    property url iconSource

    implicitWidth: 320
    implicitHeight: Theme.touchTarget + 8
    // Reached with Tab, pressed with Space; a click leaves the keyboard focus where it was.
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.35
    Accessible.name: text
    // A screen reader presses it as a tap would (Controls buttons ignore its press otherwise).
    Accessible.onPressAction: if (enabled) clicked()
    // Return and Enter press it too, as Space does.
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    background: Rectangle {
        color: root.pressed ? Theme.pressedFill : "transparent"
    }
    contentItem: Row {
        leftPadding: 20
        rightPadding: 20
        spacing: 18

        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.iconSize
            height: Theme.iconSize
            sourceSize { width: Theme.iconSize * 2; height: Theme.iconSize * 2 }
            source: root.iconSource
            smooth: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: Theme.text
            font.pixelSize: Theme.fontNormal
        }
    }

    FocusRing {
        control: root
        cornerRadius: 0
    }
}
