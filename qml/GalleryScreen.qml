pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls as Controls
import QtQuick.Window as QtWindow
import Nocterra

// The gallery: a bar with back, the title and (while tiles are checked) the trash button, over
// the grid of kept items, newest first; after a deletion a notice with Undo at the bottom. A tap
// opens an item; a long press starts checking tiles. Everything is bound to the controller; taps
// and long presses go to it with the point in the grid's content, and it decides which tile was
// hit.
//
// From the keyboard: Tab reaches back, trash, the grid and Undo in that order; in the grid the
// arrows move between tiles, Return or Space opens one (checks it during a selection) and
// Shift+Return or Shift+Space starts a selection with it. Delete deletes the checked tiles, or
// the tile the keyboard is on. Escape or Alt+Left ends a selection, else goes back.
Item {
    id: root

    required property GalleryViewController controller
    readonly property CollectionView grid: controller.collectionView
    readonly property real barHeight: 56
    // The tile the keyboard was last on: the grid forgets its current tile at every reload.
    property int keyboardRow: 0

    objectName: "galleryScreen"
    // Hidden while another screen lies over it, so that neither Tab nor a screen reader finds
    // its controls there (a screen put below the top by an insertion would stay visible).
    visible: StackView.status !== StackView.Inactive
    // The keys go back while the gallery is on top: Escape, Alt+Left, or a phone's Back key.
    focus: StackView.status === StackView.Active
    Keys.onEscapePressed: controller.backAction()
    Keys.onBackPressed: controller.backAction()
    Keys.onDeletePressed: controller.deleteAction(gridView.activeFocus ? gridView.currentIndex : -1)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier)) {
            root.controller.backAction()
            event.accepted = true
        }
    }

    Binding {
        target: root.controller
        property: "viewSize"
        value: Qt.size(root.width, root.height - root.barHeight)
    }
    Binding {
        target: root.controller
        property: "pixelRatio"
        value: QtWindow.Screen.devicePixelRatio
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Rectangle {
        id: bar

        // First in the keyboard's order, drawn over the grid.
        z: 1
        width: root.width
        height: root.barHeight
        color: Theme.panel

        IconButton {
            objectName: "galleryBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconSource: "assets/back.svg"
            text: root.controller.checkedCount > 0 ? qsTr("Clear the selection")
                                                   : qsTr("Back to the camera")
            onActivated: root.controller.backAction()
        }
        Text {
            objectName: "galleryTitle"
            anchors.centerIn: parent
            text: root.controller.checkedCount > 0 ? qsTr("%n selected", "", root.controller.checkedCount)
                                                   : qsTr("Gallery")
            color: root.controller.checkedCount > 0 ? Theme.accent : Theme.text
            font.pixelSize: Theme.fontLarge
            font.bold: true
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            visible: root.controller.trashButton.hidden && root.grid.count > 0
            text: qsTr("Hold to select")
            color: Theme.dimText
            font.pixelSize: Theme.fontSmall
        }
        IconButton {
            objectName: "galleryTrash"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            model: root.controller.trashButton
            iconSource: "assets/trash.svg"
            text: qsTr("Delete the selected items")
            onActivated: root.controller.trashAction()
        }
    }

    GridView {
        id: gridView

        objectName: "galleryGrid"
        y: root.barHeight
        // As wide as whole columns: the last column's spare gap lies beyond the right edge.
        width: Math.max(root.width, root.grid.columns * root.grid.columnPitch)
        height: root.height - root.barHeight
        clip: true
        model: root.grid
        cellWidth: root.grid.columnPitch
        cellHeight: root.grid.rowPitch
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        // Tab reaches the grid; the arrows then move the keyboard from tile to tile.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        Accessible.role: Accessible.Pane
        Accessible.name: qsTr("Photos and videos")
        delegate: GalleryTile {
            controller: root.controller
        }
        // Back on the tile it was on, or the nearest, once the grid has tiles again.
        function restoreCurrent() {
            if (currentIndex < 0 && count > 0)
                currentIndex = Math.min(root.keyboardRow, count - 1)
        }
        onCurrentIndexChanged: {
            if (currentIndex >= 0)
                root.keyboardRow = currentIndex
        }
        onActiveFocusChanged: restoreCurrent()
        onCountChanged: restoreCurrent()
        Connections {
            target: root.grid

            function onModelReset() {
                gridView.restoreCurrent()
            }
        }
        // Return or Space acts as a tap on the current tile, Shift with either as a long press;
        // Alt+Left goes back rather than moving to the tile on the left.
        Keys.onPressed: event => {
            const hold = (event.modifiers & Qt.ShiftModifier) !== 0
            if (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier))
                root.controller.backAction()
            else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                     || event.key === Qt.Key_Space)
                hold ? root.controller.toggleItem(currentIndex)
                     : root.controller.activateItem(currentIndex)
            else
                return
            event.accepted = true
        }

        TapHandler {
            onTapped: eventPoint => root.controller.handleTap(gridView.contentPoint(eventPoint.position))
            onLongPressed: root.controller.handleLongPress(gridView.contentPoint(point.position))
        }
        // `position` (in the view) as a point of the grid's content.
        function contentPoint(position) {
            return Qt.point(position.x + contentX - originX, position.y + contentY - originY)
        }

        Controls.ScrollBar.vertical: Controls.ScrollBar {
            parent: gridView.parent
            x: root.width - width
            y: gridView.y
            height: gridView.height
        }
    }

    Column {
        objectName: "galleryEmpty"
        anchors.centerIn: parent
        spacing: 8
        visible: root.grid.count === 0 && !root.controller.listing

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            sourceSize { width: 112; height: 112 }
            source: "assets/gallery_placeholder.svg"
            opacity: 0.6
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Nothing kept yet")
            color: Theme.text
            font.pixelSize: Theme.fontLarge
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(root.width - 48, implicitWidth)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Photos and videos you take appear here.")
            color: Theme.dimText
            font.pixelSize: Theme.fontNormal
        }
    }

    GalleryNotice {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        deleter: root.controller.deleter
    }
}
