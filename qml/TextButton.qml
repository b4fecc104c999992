import QtQuick
import QtQuick.Controls as Controls
import Nocterra

// A text button of a bar (Cancel, Done): its text in bold capitals, white on the bar, or black
// on amber when `prominent` (the action the screen is for); a touch target at least 48 logical
// pixels each way. A press emits clicked().
Controls.AbstractButton {
    id: root

    property bool prominent: false

    implicitWidth: Math.max(Theme.touchTarget, label.implicitWidth + 32)
    implicitHeight: Theme.touchTarget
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
        anchors.centerIn: parent
        width: parent.width - 4
        height: 38
        radius: 19
        color: root.prominent ? (root.pressed ? Qt.darker(Theme.accent, 1.25) : Theme.accent)
                              : (root.pressed ? Theme.pressedFill : "transparent")
    }
    contentItem: Item { // qmllint disable deferred-property-id
        Text {
            id: label

            anchors.centerIn: parent
            text: root.text.toUpperCase()
            color: root.prominent ? Theme.textOnAccent : Theme.text
            font.pixelSize: Theme.fontNormal
            font.bold: true
        }
    }

    FocusRing {
        control: root
        cornerRadius: 19
    }
}
