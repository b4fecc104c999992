import QtQuick
import Nocterra

// The short notice after a deletion, at the bottom of the gallery's screens: what went, and
// Undo while it can be undone. It follows its deleter, which hides it after a few seconds.
// Screen readers hear it as a notification when it shows ("Deleted", then its Undo button).
Rectangle {
    id: root

    required property ItemDeleter deleter

    objectName: "galleryNotice"
    anchors.horizontalCenter: parent.horizontalCenter
    width: Math.min(parent.width - 32, Math.max(280, row.implicitWidth + 32))
    height: Theme.touchTarget + 8
    radius: 8
    color: Theme.notice
    visible: deleter.shown
    Accessible.role: Accessible.Notification
    Accessible.name: deleter.text

    Row {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 4
        spacing: 8

        Text {
            objectName: "galleryNoticeText"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (undo.visible ? undo.width + parent.spacing : 0)
            text: root.deleter.text
            color: Theme.text
            font.pixelSize: Theme.fontNormal
            elide: Text.ElideRight
        }
        TextButton {
            id: undo

            objectName: "galleryUndo"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.deleter.canUndo
            text: qsTr("Undo")
            prominent: true
            onClicked: root.deleter.undoAction()
        }
    }
}
