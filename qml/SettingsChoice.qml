import QtQuick
import QtQuick.Controls as Controls
import Nocterra

// One of a list of choices (a camera), as wide as its list: a round mark, filled amber on the
// one chosen, and the choice's title; the whole row a touch target. The state is the
// controller's Button (`model.selected`); a press, or a screen reader's, emits activated().
Controls.AbstractButton {
    id: root

    required property Button model

    signal activated()

    implicitWidth: 320
    implicitHeight: Math.max(Theme.touchTarget + 4, label.implicitHeight + 16)
    enabled: model.enabled
    opacity: enabled ? 1 : 0.35
    text: model.title
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: model.selected
    onClicked: activated()

    background: Rectangle {
        color: root.pressed ? "#40ffffff" : root.visualFocus ? "#26ffffff" : "transparent"
    }
    contentItem: Item {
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
}
