import QtQuick
import QtQuick.Controls as Controls
import Nocterra

// One of a list of choices (a camera), as wide as its list: a round mark, filled amber on the
// one chosen, and the choice's title; the whole row a touch target. The state is the
// controller's Button (`model.selected`); a press (a screen reader's too) emits activated(), and
// the mark shows what the controller then says.
Controls.RadioButton {
    id: root

    required property ButtonModel model

    signal activated()

    implicitWidth: 320
    implicitHeight: Math.max(Theme.touchTarget + 4, label.implicitHeight + 16)
    enabled: model.enabled
    opacity: enabled ? 1 : 0.35
    text: model.title
    // The controller decides which one is chosen, not the buttons among themselves.
    autoExclusive: false
    checked: model.selected
    Accessible.name: text
    // Qt 6.4 calls a control's own press for a screen reader's "Press" only through this.
    Accessible.onPressAction: activated()
    onClicked: {
        activated()
        checked = Qt.binding(() => root.model.selected)
    }

    background: Rectangle {
        color: root.pressed ? Theme.pressedFill : root.visualFocus ? Theme.focusFill : "transparent"
    }
    // The rows lay their own margins out, and draw their own mark.
    padding: 0
    spacing: 0
    indicator: null
    contentItem: Item { // qmllint disable deferred-property-id
        Rectangle {
            id: mark

            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: root.model.selected ? Theme.accent : Theme.dimText

            Rectangle {
                anchors.centerIn: parent
                visible: root.model.selected
                width: 10
                height: 10
                radius: width / 2
                color: Theme.accent
            }
        }
        Text {
            id: label

            anchors.left: mark.right
            anchors.leftMargin: 18
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: Theme.text
            font.pixelSize: Theme.fontNormal
            wrapMode: Text.WordWrap
        }
    }

    FocusRing {
        control: root
        cornerRadius: 0
    }
}
