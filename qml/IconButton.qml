import QtQuick
import QtQuick.Controls
import Nocterra

// A round icon button bound to a controller's Button: hidden, enabled and selected (drawn with
// an amber ring) come from it; a press emits activated(). An optional caption sits under the
// icon; `turn` turns icon and caption together (degrees).
AbstractButton {
    id: root

    // The controller's button; null for a plain icon button.
    property ButtonModel model: null
    property url iconSource
    // The icon drawn while the model is selected; the plain icon when empty.
    property url selectedIconSource
    property real turn: 0
    property real iconSize: Theme.iconSize
    // Text under the icon (a chosen value); none when empty.
    property string caption
    // Shown as far as the button's container is concerned (the model's own hidden also counts).
    property bool shown: true
    // The model's selected state is an on/off a screen reader tells (the torch, an open panel).
    property bool toggles: false

    signal activated()

    implicitWidth: Theme.touchTarget
    implicitHeight: Theme.touchTarget
    visible: shown && (!model || !model.hidden)
    enabled: !model || model.enabled
    opacity: enabled ? 1 : 0.35
    // Reached with Tab, pressed with Space; a click leaves the keyboard focus where it was.
    focusPolicy: Qt.TabFocus
    Accessible.name: text
    // The chosen value under the icon ("5s") is said after the name.
    Accessible.description: caption
    // The button's own checked state, which it gives a screen reader (not checkable: a press
    // does not flip it, the controller decides).
    checked: toggles && model !== null && model.selected
    // A screen reader presses it as a tap would (Controls buttons ignore its press otherwise).
    Accessible.onPressAction: if (enabled) clicked()
    // Return and Enter press it too, as Space does.
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()
    onClicked: activated()

    background: Rectangle {
        anchors.centerIn: parent
        width: Theme.touchTarget - 4
        height: Theme.touchTarget - 4
        radius: width / 2
        color: root.pressed ? Theme.pressedFill : root.model && root.model.selected ? Theme.selectedFill : "transparent"
        border.width: root.model && root.model.selected ? 1.5 : 0
        border.color: Theme.accent
    }
    contentItem: Item {
        Turning {
            // The part that turns with the device, named after the button for tests.
            objectName: root.objectName + ".icon"
            anchors.centerIn: parent
            width: Theme.touchTarget
            height: Theme.touchTarget
            turn: root.turn

            Image {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: root.caption === "" ? 0 : -6
                width: root.iconSize
                height: root.iconSize
                sourceSize { width: root.iconSize * 2; height: root.iconSize * 2 }
                source: root.model && root.model.selected && root.selectedIconSource != "" ? root.selectedIconSource : root.iconSource
                smooth: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 1
                visible: root.caption !== ""
                text: root.caption
                color: Theme.accent
                font.pixelSize: 10
                font.bold: true
            }
        }
    }

    FocusRing {
        control: root
        cornerRadius: width / 2
    }
}
