pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window as QtWindow
import Nocterra
// The interface file "ShareSheet" shares its name with the sheet's controller type.
import Nocterra as Interface

// The preview: the kept items full screen in a horizontal pager, one page per item. Over it a top
// bar (back, "3 of 12", edit on photographs) and a bottom bar (share, delete); a tap on the
// picture hides or shows both. The controller lays the pages out and says where the pager rests;
// the pager reports where the user's scroll came to rest. The player and the share sheet open over
// everything.
//
// From the keyboard: Tab reaches back, edit, the play control, share, delete and Undo in that
// order; Left and Right page, Delete deletes the page shown, Escape or Alt+Left goes back. While
// the player or the share sheet is open, the keys are theirs.
Item {
    id: root

    required property PreviewViewController controller
    readonly property ScrollViewModel scrollView: controller.scrollView
    property bool barsHidden: false
    readonly property real barHeight: 56
    // The keys page while the preview is on top.
    readonly property bool takesKeys: StackView.status === StackView.Active

    // Pages by `step` (±1) as a flick would, and reports where it rests.
    function page(step) {
        const next = Math.max(0, Math.min(pager.count - 1, pager.currentIndex + step))
        if (next === pager.currentIndex)
            return
        pager.currentIndex = next
        root.scrollView.scrollDidEnd(Qt.point(next * pager.width, 0))
    }

    objectName: "previewScreen"
    // Hidden while another screen lies over it, so that neither Tab nor a screen reader finds
    // its controls there.
    visible: StackView.status !== StackView.Inactive
    focus: takesKeys
    Keys.onLeftPressed: event => {
        if (event.modifiers & Qt.AltModifier)
            root.controller.backAction()
        else
            root.page(-1)
    }
    Keys.onRightPressed: root.page(1)
    Keys.onDeletePressed: root.controller.deleteAction()
    Keys.onEscapePressed: root.controller.backAction()
    Keys.onBackPressed: root.controller.backAction()

    Binding {
        target: root.controller
        property: "viewSize"
        value: Qt.size(root.width, root.height)
    }
    Binding {
        target: root.scrollView
        property: "sizeInPixels"
        value: Qt.size(Math.round(root.width * QtWindow.Screen.devicePixelRatio),
                       Math.round(root.height * QtWindow.Screen.devicePixelRatio))
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // Everything but the player and the share sheet: out of the keyboard's reach while the player
    // is open, and out of a screen reader's once the player covers it.
    Item {
        id: content

        anchors.fill: parent
        enabled: !root.controller.player.presented
        visible: !root.controller.player.presented || !playerView.covering

        Rectangle {
            id: topBar

            // First in the keyboard's order, drawn over the pager.
            z: 1
            width: root.width
            height: root.barHeight
            color: Theme.bar
            visible: !root.barsHidden

            IconButton {
                objectName: "previewBack"
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                iconSource: "assets/back.svg"
                text: qsTr("Back")
                onActivated: root.controller.backAction()
            }
            Text {
                objectName: "previewTitle"
                anchors.centerIn: parent
                text: root.controller.titleLabel.text
                color: Theme.text
                font.pixelSize: Theme.fontLarge
                font.bold: true
            }
            IconButton {
                objectName: "previewEdit"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                model: root.controller.editButton
                iconSource: "assets/edit.svg"
                text: qsTr("Edit")
                onActivated: root.controller.editAction()
            }
        }

        ListView {
            id: pager

            objectName: "previewPager"
            anchors.fill: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            cacheBuffer: 0
            model: root.scrollView
            delegate: PreviewPage {
                width: pager.width
                height: pager.height
                onTapped: root.barsHidden = !root.barsHidden
            }
            onMovementEnded: root.scrollView.scrollDidEnd(Qt.point(contentX - originX, 0))

            // The controller moves the content (a new layout, a deletion, a reload): go there at
            // once.
            function follow() {
                if (width > 0 && count > 0)
                    currentIndex = Math.round(root.scrollView.contentOffset.x / width)
            }
            onCountChanged: follow()
            onWidthChanged: follow()
            Connections {
                target: root.scrollView

                function onContentOffsetChanged() {
                    pager.follow()
                }
            }
        }

        Rectangle {
            id: bottomBar

            anchors.bottom: parent.bottom
            width: root.width
            height: root.barHeight + 8
            color: Theme.bar
            visible: !root.barsHidden

            Row {
                anchors.centerIn: parent
                spacing: Math.min(120, root.width / 4)

                IconButton {
                    objectName: "previewShare"
                    model: root.controller.shareButton
                    iconSource: "assets/share.svg"
                    text: qsTr("Share")
                    onActivated: root.controller.shareAction()
                }
                IconButton {
                    objectName: "previewDelete"
                    iconSource: "assets/trash.svg"
                    text: qsTr("Delete")
                    onActivated: root.controller.deleteAction()
                }
            }
        }

        GalleryNotice {
            anchors.bottom: bottomBar.top
            anchors.bottomMargin: 16
            deleter: root.controller.deleter
        }
    }
    PlayerView {
        id: playerView

        player: root.controller.player
    }
    Interface.ShareSheet {
        sheet: root.controller.shareSheet
    }
    // The player took the keys while it was shown; the pager has them back.
    Connections {
        target: root.controller.player

        function onPresentedChanged() {
            if (!root.controller.player.presented && root.takesKeys)
                root.forceActiveFocus()
        }
    }
}
