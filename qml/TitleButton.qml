import QtQuick
import QtQuick.Controls
import Nocterra

// A text button bound to a controller's Button (a preset or a duration): its title, filled amber
// while selected; a press emits activated().
AbstractButton {
    id: root

    required property ButtonModel model
    property real fontSize: Theme.fontNormal
    property real turn: 0

    signal activated()

    implicitWidth: Math.max(Theme.touchTarget, title.implicitWidth + 24)
    implicitHeight: Theme.touchTarget
    visible: !model.hidden
    enabled: model.enabled
    opacity: enabled ? 1 : 0.35
    // Reached with Tab, pressed with Space; a click leaves the keyboard focus where it was.
    focusPolicy: Qt.TabFocus
    text: model.title
    Accessible.name: text
    // One of a row of choices: the chosen one is checked (for a screen reader; a press does not
    // flip it, the controller decides).
    checked: model.selected
    // A screen reader presses it as a tap would (Controls buttons ignore its press otherwise).
    Accessible.onPressAction: if (enabled) clicked()
    // Return and Enter press it too, as Space does.
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()
    onClicked: activated()

    background: Item {
        Rectangle {
            anchors.centerIn: parent
            width: Math.min(parent.width - 4, Math.max(title.implicitWidth, title.implicitHeight) + 18)
            height: 34
            radius: 17
            color: root.pressed ? Theme.titleButtonPressedFill : root.model.selected ? Theme.accent : Theme.titleButtonFill
        }
    }
    contentItem: Turning { // qmllint disable deferred-property-id
        turn: root.turn

        Text {
            id: title

            anchors.centerIn: parent
            text: root.model.title
            color: root.model.selected ? Theme.textOnAccent : Theme.text
            font.pixelSize: root.fontSize
            font.bold: true
        }
    }

    FocusRing {
        control: root
        cornerRadius: 17
    }
}
