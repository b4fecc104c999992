import QtQuick
import Nocterra

// One tile of the gallery grid, showing the controller's GalleryCell for its row: the picture
// filling the square, a spinner while it loads, the play symbol over videos, the check mark
// while checked, a "cannot be shown" mark when its file is damaged. The grid reuses tiles: a
// tile hands its cell back when it leaves the screen and asks for the cell of its new row when
// it comes back.
//
// The grid's current tile has the keyboard while the grid has it (the grid acts on its keys);
// the focus ring shows where the keyboard is. A screen reader
// reads it as a button named after its item ("Photo, 2 Jan 2027 21:04"), during a selection as
// a check box; its press acts as a tap, its toggle as a long press.
Item {
    id: tile

    required property int index
    required property GalleryViewController controller
    property GalleryCell cell: null
    readonly property bool selecting: controller.collectionView.allowsMultipleSelection

    // A tap, or a long press (`hold`), from a screen reader.
    function act(hold) {
        if (hold)
            tile.controller.toggleItem(tile.index)
        else
            tile.controller.activateItem(tile.index)
    }

    objectName: "galleryTile" + index
    // The keyboard is on the grid's current tile while the grid has it.
    readonly property bool keyboardOn: GridView.isCurrentItem && GridView.view.activeFocus
    width: controller.collectionView.itemSize.width
    height: controller.collectionView.itemSize.height
    Accessible.role: selecting ? Accessible.CheckBox : Accessible.Button
    Accessible.name: cell ? cell.accessibleName : ""
    Accessible.focusable: true
    Accessible.focused: keyboardOn
    Accessible.checkable: selecting
    Accessible.checked: cell !== null && cell.checked
    Accessible.onPressAction: act(false)
    Accessible.onToggleAction: act(true)

    Component.onCompleted: cell = controller.cellForItem(index)
    Component.onDestruction: controller.didEndDisplaying(cell)
    GridView.onPooled: {
        controller.didEndDisplaying(cell)
        cell = null
    }
    GridView.onReused: cell = controller.cellForItem(index)

    Rectangle {
        anchors.fill: parent
        color: Theme.tileGround
    }
    ImageViewItem {
        anchors.fill: parent
        view: tile.cell ? tile.cell.imageView : null
    }
    Spinner {
        anchors.centerIn: parent
        running: tile.cell !== null && tile.cell.loadingView.animating
    }
    Image {
        anchors.centerIn: parent
        width: Math.min(36, parent.width * 0.45)
        height: width
        sourceSize { width: 72; height: 72 }
        source: "assets/play_overlay.svg"
        visible: tile.cell !== null && !tile.cell.playImageView.hidden
    }
    // The picture cannot be made: a broken-picture mark and a word on it.
    Column {
        objectName: "galleryDamaged" + tile.index
        anchors.centerIn: parent
        width: parent.width - 8
        spacing: 2
        visible: tile.cell !== null && tile.cell.damaged

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\u26A0"
            color: Theme.dimText
            font.pixelSize: Math.min(28, tile.height * 0.3)
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Cannot be shown")
            color: Theme.dimText
            font.pixelSize: Theme.fontSmall
        }
    }
    // Checked: the picture dimmed, an amber frame and a check mark.
    Rectangle {
        anchors.fill: parent
        visible: check.visible
        color: Theme.tileSelectedShade
        border.color: Theme.accent
        border.width: 3
    }
    Image {
        id: check

        objectName: "galleryCheck" + tile.index
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 5
        width: 24
        height: 24
        sourceSize { width: 48; height: 48 }
        source: "assets/check.svg"
        visible: tile.cell !== null && !tile.cell.checkedImageView.hidden
    }
    // Where the keyboard is: the focus ring's amber, rounded and inside the tile, so that it shows
    // apart from a checked tile's square frame; a dark edge keeps it visible on bright pictures.
    Rectangle {
        objectName: "galleryFocus" + tile.index
        anchors.fill: parent
        anchors.margins: 5
        radius: 8
        color: "transparent"
        border.width: 3
        border.color: Theme.focusRing
        visible: tile.keyboardOn

        Rectangle {
            anchors.fill: parent
            anchors.margins: 3
            radius: 5
            color: "transparent"
            border.width: 1
            border.color: "#99000000"
        }
    }
}
