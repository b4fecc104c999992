import QtQuick
import QtQuick.Controls as Controls
import Nocterra

// A setting that is on or off, as wide as its list: its title and a line saying what it does on
// the left, a switch drawn amber while on at the right; the whole row a touch target. The state
// is the controller's Button (`model.selected`); a press (a screen reader's too) emits
// activated(), the controller turns the setting over, and the switch shows what it says.
Controls.Switch {
    id: root

    required property ButtonModel model
    // What the setting does, in a sentence under the title; none when empty.
    property string detail

    signal activated()

    implicitWidth: 320
    implicitHeight: Math.max(Theme.touchTarget + 8, texts.implicitHeight + 20)
    enabled: model.enabled
    opacity: enabled ? 1 : 0.35
    text: model.title
    checked: model.selected
    Accessible.name: text
    Accessible.description: detail
    // Qt 6.4 calls a control's own press for a screen reader's "Press" only through this.
    Accessible.onPressAction: activated()
    Accessible.onToggleAction: activated()
    onClicked: {
        activated()
        // The press turned the switch itself over; the controller's word is what it shows.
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
        Column {
            id: texts

            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.right: track.left
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                width: parent.width
                text: root.text
                color: Theme.text
                font.pixelSize: Theme.fontNormal
                wrapMode: Text.WordWrap
            }
            Text {
                width: parent.width
                visible: root.detail.length > 0
                text: root.detail
                color: Theme.dimText
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.WordWrap
            }
        }
        Rectangle {
            id: track

            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 24
            radius: height / 2
            color: root.model.selected ? Theme.accent : Theme.switchTrackOff

            Rectangle {
                x: root.model.selected ? parent.width - width - 3 : 3
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                radius: width / 2
                color: root.model.selected ? Theme.textOnAccent : Theme.text

                Behavior on x {
                    NumberAnimation { duration: 120; easing.type: Easing.InOutQuad }
                }
            }
        }
    }

    FocusRing {
        control: root
        cornerRadius: 0
    }
}
