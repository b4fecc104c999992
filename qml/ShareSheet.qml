import QtQuick
import QtQuick.Controls as Controls
import Nocterra

// The preview's share sheet: a modal sheet rising from the bottom of the window with the item's
// file name, the rows Open with…, Copy and Show in folder, the line that says why an action
// could not be done, and Cancel. It opens and closes with sheet.presented; closing it otherwise
// (a tap outside it, Escape, Alt+Left) dismisses the sheet. Tab moves between its rows only.
Controls.Popup {
    id: root

    required property ShareSheetModel sheet

    objectName: "shareSheet"
    parent: Controls.Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: parent.height - height
    width: Math.min(parent.width, 480)
    // Grows with the message line (a popup's height does not follow its content once open).
    height: implicitHeight
    modal: true
    focus: true
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
    padding: 0
    topPadding: 8
    bottomPadding: 8
    // Closed by a tap outside it or by Escape: the sheet is dismissed at once, not after the
    // closing animation. (When the sheet closes it, the sheet is no longer presented.)
    onAboutToHide: {
        if (sheet.presented)
            sheet.dismiss()
    }
    Component.onCompleted: {
        if (sheet.presented)
            open()
    }

    // The picture behind stays, dimmed.
    Controls.Overlay.modal: Rectangle {
        color: Theme.scrim
    }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
    }

    // Round at the top only: the sheet stands on the window's bottom edge.
    background: Item {
        clip: true

        Rectangle {
            width: parent.width
            height: parent.height + radius
            radius: 16
            color: Theme.sheet
        }
    }
    contentItem: Column {
        // Has the keys while the sheet is open: they reach it from the focused row too.
        focus: true
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier)) {
                root.sheet.dismiss()
                event.accepted = true
            }
        }

        Text {
            objectName: "shareTitle"
            width: parent.width
            height: Theme.touchTarget
            leftPadding: 20
            rightPadding: 20
            verticalAlignment: Text.AlignVCenter
            text: root.sheet.title
            color: Theme.dimText
            font.pixelSize: Theme.fontNormal
            font.bold: true
            elide: Text.ElideMiddle
        }
        SheetRow {
            objectName: "shareOpenWith"
            width: parent.width
            iconSource: "assets/open_with.svg"
            text: qsTr("Open with…")
            enabled: !root.sheet.busy
            onClicked: root.sheet.openWith()
        }
        SheetRow {
            objectName: "shareCopy"
            width: parent.width
            iconSource: "assets/copy.svg"
            text: qsTr("Copy")
            enabled: !root.sheet.busy
            onClicked: root.sheet.copy()
        }
        SheetRow {
            objectName: "shareShowInFolder"
            width: parent.width
            iconSource: "assets/show_in_folder.svg"
            text: qsTr("Show in folder")
            enabled: !root.sheet.busy
            onClicked: root.sheet.showInFolder()
        }
        Text {
            objectName: "shareMessage"
            width: parent.width
            visible: text !== ""
            topPadding: 8
            bottomPadding: 8
            leftPadding: 20
            rightPadding: 20
            text: root.sheet.message
            color: Theme.accent
            font.pixelSize: Theme.fontNormal
            wrapMode: Text.WordWrap
        }
        SheetRow {
            objectName: "shareCancel"
            width: parent.width
            iconSource: "assets/close.svg"
            text: qsTr("Cancel")
            onClicked: root.sheet.dismiss()
        }
    }

    Connections {
        target: root.sheet

        function onPresentedChanged() {
            if (root.sheet.presented)
                root.open()
            else
                root.close()
        }
    }
}
