pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls as Controls
import Nocterra

// The app's dialog: shows the presenter's current dialog (an alert or a question) over
// everything, with its buttons in a row, the last one proposed; the choice goes back to the
// presenter. Closing it otherwise (Escape) answers "no choice".
Dialog {
    id: root

    required property DialogPresenter presenter

    objectName: "messageDialog"
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 360)
    modal: true
    closePolicy: Popup.CloseOnEscape
    // A dark scrim over the app, whatever the style's own dimming would be.
    Controls.Overlay.modal: Rectangle {
        color: Theme.scrim
    }
    title: presenter.title
    // Closed while its dialog is still current: dismissed without a choice.
    onClosed: {
        if (presenter.shown)
            presenter.answer(-1)
    }
    Component.onCompleted: {
        if (presenter.shown)
            open()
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
        text: root.presenter.message
        color: Theme.text
        font.pixelSize: Theme.fontNormal
        wrapMode: Text.WordWrap
    }
    footer: DialogButtonBox {
        alignment: Qt.AlignRight

        Repeater {
            model: root.presenter.buttons

            delegate: TextButton {
                required property int index
                required property string modelData

                objectName: "dialogButton" + index
                text: modelData
                prominent: index === root.presenter.buttons.length - 1
                onClicked: root.presenter.answer(index)
            }
        }
    }

    Connections {
        target: root.presenter

        function onCurrentChanged() {
            if (root.presenter.shown)
                root.open()
            else
                root.close()
        }
    }
}
