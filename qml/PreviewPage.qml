import QtQuick
import QtQuick.Controls
import Nocterra

// One page of the preview pager, showing the controller's PreviewView: the picture fitted whole,
// a spinner while it loads, and over a video a play control; for a damaged file, what cannot be
// done with it. A tap elsewhere emits tapped(). A screen reader reads the page as a picture
// named after its item and its place ("Photo, 2 Jan 2027 21:04, 3 of 12").
Item {
    id: page

    required property PreviewView view
    required property int index

    signal tapped()

    objectName: "previewPage" + index
    Accessible.role: Accessible.Graphic
    Accessible.name: view.accessibleName

    TapHandler {
        onTapped: page.tapped()
    }
    ImageViewItem {
        anchors.fill: parent
        view: page.view.imageView
    }
    Spinner {
        anchors.centerIn: parent
        width: 40
        height: 40
        running: page.view.loadingView.animating
    }
    Text {
        objectName: "previewDamaged" + page.index
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        visible: page.view.damaged
        text: page.view.damageText
        color: Theme.text
        font.pixelSize: Theme.fontLarge
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
    AbstractButton {
        objectName: "previewPlay" + page.index
        anchors.centerIn: parent
        width: 88
        height: 88
        visible: !page.view.playImageView.hidden
        // Reached with Tab, pressed with Space; a click leaves the keyboard focus where it was.
        focusPolicy: Qt.TabFocus
        text: qsTr("Play")
        Accessible.name: text
        // A screen reader presses it as a tap would (Controls buttons ignore its press otherwise).
        Accessible.onPressAction: clicked()
        onClicked: page.view.playAction()

        contentItem: Image {
            sourceSize { width: 176; height: 176 }
            source: "assets/play_overlay.svg"
            opacity: (parent as AbstractButton).pressed ? 0.7 : 1
        }
        background: null

        FocusRing {
            control: parent
            cornerRadius: width / 2
        }
    }
}
