import QtQuick
import QtQuick.Controls
import Nocterra

// One mode's name in a mode strip, bound to the controller's button of that mode: amber while it
// is the mode (a screen reader reads it as checked then), with a dot under it where the strip
// marks the mode so. A tap, Space or Return on it when the keyboard reached it, or a screen
// reader's press asks the controller for its mode.
AbstractButton {
    id: root

    required property CameraViewController controller
    required property ButtonModel model
    property int fontSize: 13
    // Whether the current mode's name has a dot under it.
    property bool marksCurrent: false
    // How far inside the button its focus ring lies.
    property real ringInset: 3

    // Reached with Tab, pressed with Space or Return; a click leaves the keyboard focus where it
    // was.
    focusPolicy: Qt.TabFocus
    text: model.title
    // The button's own checked state, which it gives the screen reader; not checkable, so that a
    // press does not flip it.
    checked: model.selected
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: root.controller.selectMode(root.model.tag)
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: root.controller.selectMode(root.model.tag)

    contentItem: Item {
        Text {
            anchors.centerIn: parent
            text: root.model.title
            color: root.model.selected ? Theme.accent : Theme.text
            opacity: root.model.selected ? 1 : 0.75
            font.pixelSize: root.fontSize
            font.bold: true
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
            width: 6
            height: 6
            radius: 3
            color: Theme.accent
            visible: root.marksCurrent && root.model.selected
        }
    }

    FocusRing {
        control: root
        anchors.margins: root.ringInset
    }
}
