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
Item {
    id: root

    required property GalleryViewController controller
    readonly property CollectionView grid: controller.collectionView
    readonly property real barHeight: 56

    objectName: "galleryScreen"
    // The keys go back while the gallery is on top: Escape, or a phone's Back key.
    focus: StackView.status === StackView.Active
    Keys.onEscapePressed: controller.backAction()
    Keys.onBackPressed: controller.backAction()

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
        delegate: GalleryTile {
            controller: root.controller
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

    Rectangle {
        id: bar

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
            text: root.controller.checkedCount > 0 ? qsTr("%1 selected").arg(root.controller.checkedCount)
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

    GalleryNotice {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        deleter: root.controller.deleter
    }
}
