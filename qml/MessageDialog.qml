pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls as Controls
import Nocterra

// The app's dialog: shows the presenter's current dialog (an alert or a question) over
// everything, with its buttons in a row, the last one proposed; the choice goes back to the
// presenter. Closing it otherwise (Escape, Back, Alt+Left) answers "no choice". It takes the
// keyboard while open: the proposed button has the focus, Tab goes round the buttons only, Space
// or Return presses the one with the focus. A screen reader reads it as a dialog named by its
// title, with its message and its buttons inside.
Dialog {
    id: root

    required property DialogPresenter presenter
    // The presenter took its dialog away (answered, none left): the close that follows is no
    // dismissal.
    property bool taken: false

    objectName: "messageDialog"
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 360)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    // A dark scrim over the app, whatever the style's own dimming would be.
    Controls.Overlay.modal: Rectangle {
        color: Theme.scrim
    }
    title: presenter.title

    // Closed by the user (Escape, Back, Alt+Left) while its dialog is still current: dismissed
    // without a choice. A dialog that came while it was closing shows next.
    onClosed: {
        if (!taken && presenter.shown)
            presenter.answer(-1)
        taken = false
        if (presenter.shown)
            open()
    }
    // The proposed button takes the keyboard as the dialog opens, its ring showing.
    onOpened: {
        taken = false
        const proposed = buttons.itemAt(buttons.count - 1)
        if (proposed)
            proposed.forceActiveFocus(Qt.TabFocusReason)
    }
    Component.onCompleted: {
        if (presenter.shown)
            open()
    }

    Shortcut {
        // Only while open: else it would make the window's own Alt+Left ambiguous.
        enabled: root.opened
        sequences: ["Alt+Left", "Back"]
        onActivated: root.close()
    }

    // The title wraps: a question's title is a whole sentence on a narrow phone.
    header: Controls.Label {
        visible: text.length > 0
        text: root.title
        color: Theme.text
        font.pixelSize: Theme.fontLarge
        font.bold: true
        wrapMode: Text.WordWrap
        padding: 24
        bottomPadding: 0
    }
    contentItem: Text {
        objectName: "dialogMessage"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        text: root.presenter.message
        color: Theme.text
        font.pixelSize: Theme.fontNormal
        wrapMode: Text.WordWrap
    }
    footer: DialogButtonBox {
        alignment: Qt.AlignRight

        Repeater {
            id: buttons

            model: root.presenter.buttons

            delegate: TextButton {
                required property int index
                required property string modelData

                objectName: "dialogButton" + index
                text: modelData
                prominent: index === root.presenter.buttons.length - 1
                onClicked: root.presenter.answer(index)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
    }

    Connections {
        target: root.presenter

        function onCurrentChanged() {
            if (root.presenter.shown) {
                // While it is still closing, onClosed opens it again (Qt 6.4 would let the
                // closing end hide it after an open() now).
                if (!root.visible)
                    root.open()
            } else {
                root.taken = true
                root.close()
            }
        }
    }
}
