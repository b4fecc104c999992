pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Nocterra

// The settings: a bar with back and the title over a list that scrolls: copying to Pictures and
// Videos, the camera to film with, the shutter's sound, the grid, the 16-bit night copy, and
// what the app is. On a wide window the list keeps a readable width in the middle. Everything is
// bound to the controller; presses go to its actions. Tab goes from back down the list, which
// scrolls to show the row the keyboard reached; Escape and Alt+Left go back.
Item {
    id: root

    required property SettingsViewController controller
    readonly property real barHeight: 56

    objectName: "settingsScreen"

    Binding {
        target: root.controller
        property: "viewSize"
        value: Qt.size(root.width, root.height - root.barHeight)
    }

    // Scrolls the list so that the item with the keyboard's focus shows whole, when it is one of
    // the list's.
    function showFocused() {
        const item = root.Window.activeFocusItem
        let inList = false
        for (let up = item; up; up = up.parent)
            inList = inList || up === column
        if (!inList)
            return
        const top = item.mapToItem(column, 0, 0).y
        const maximum = Math.max(0, list.contentHeight - list.height)
        if (top < list.contentY)
            list.contentY = Math.max(0, top - 8)
        else if (top + item.height > list.contentY + list.height)
            list.contentY = Math.min(maximum, top + item.height - list.height + 8)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.sheet
    }
    Connections {
        target: root.Window.window

        function onActiveFocusItemChanged() {
            root.showFocused()
        }
    }

    Rectangle {
        width: root.width
        height: root.barHeight
        color: Theme.panel

        IconButton {
            objectName: "settingsBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconSource: "assets/back.svg"
            text: qsTr("Back")
            onActivated: root.controller.backAction()
            // Qt 6.4 leaves a screen reader's "Press" unanswered without a handler of its own.
            Accessible.onPressAction: root.controller.backAction()
        }
        Text {
            anchors.centerIn: parent
            text: qsTr("Settings")
            color: Theme.text
            font.pixelSize: Theme.fontLarge
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    Flickable {
        id: list

        objectName: "settingsList"
        y: root.barHeight
        width: root.width
        height: root.height - root.barHeight
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar {}

        Column {
            id: column

            x: Math.round((root.width - width) / 2)
            width: Math.min(root.width, 560)
            topPadding: 8

            SettingsHeading {
                text: qsTr("Photos and videos")
            }
            SettingsSwitch {
                objectName: "settingsLibrary"
                width: column.width
                model: root.controller.libraryButton
                detail: root.controller.libraryDetailLabel.text
                onActivated: root.controller.libraryAction(model)
            }
            SettingsSwitch {
                objectName: "settingsNightCopy"
                width: column.width
                model: root.controller.nightCopyButton
                detail: qsTr("Night photos are also kept as 16-bit PNG files, with more shades for editing.")
                onActivated: root.controller.nightCopyAction(model)
            }

            SettingsHeading {
                text: qsTr("Camera")
            }
            Text {
                objectName: "settingsCameraNote"
                x: 20
                width: column.width - 40
                visible: !root.controller.cameraNoteLabel.hidden
                text: root.controller.cameraNoteLabel.text
                color: Theme.dimText
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.WordWrap
                topPadding: 4
                bottomPadding: 4
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Repeater {
                model: root.controller.cameraButtons

                SettingsChoice {
                    required property ButtonModel modelData
                    required property int index

                    objectName: "settingsCamera" + index
                    width: column.width
                    model: modelData
                    onActivated: root.controller.cameraAction(modelData)
                }
            }
            SettingsSwitch {
                objectName: "settingsShutterSound"
                width: column.width
                model: root.controller.shutterSoundButton
                detail: qsTr("A short click as each picture is taken and as a video starts and ends.")
                onActivated: root.controller.shutterSoundAction(model)
            }
            SettingsSwitch {
                objectName: "settingsGrid"
                width: column.width
                model: root.controller.gridButton
                detail: qsTr("Lines over the live picture cut it in thirds, to help you frame it.")
                onActivated: root.controller.gridAction(model)
            }

            SettingsHeading {
                text: qsTr("About")
            }
            Text {
                objectName: "settingsVersion"
                x: 20
                width: column.width - 40
                text: qsTr("Nocterra, a night camera") + "\n" + root.controller.versionText
                color: Theme.text
                font.pixelSize: Theme.fontNormal
                lineHeight: 1.2
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "settingsLicence"
                x: 20
                width: column.width - 40
                topPadding: 8
                text: root.controller.licenceText
                color: Theme.dimText
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
