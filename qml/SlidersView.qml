import QtQuick
import Nocterra

// The sliders panel over the live picture: amplification along the bottom (caption "AMP" or
// "THR" and its value), colour up the left edge, zoom up the right edge (with its "2X" value),
// and a button that puts every slider back. The panel lies at the controller's frame, turned by
// its transform: turned a quarter, it is laid out in the frame's swapped size.
Turning {
    id: root

    required property SlidersViewModel panel
    readonly property bool quarterTurned: Math.abs(panel.transform) % 180 === 90
    readonly property bool portraitPlacement: panel.ampSliderPortraitConstraint.active
    // Room kept free at the bottom of the panel (a panel of buttons lies over it).
    property real bottomInset: 0
    // The texts shown; the panel's own unless a face of the screen labels its sliders its way.
    property string ampCaption: panel.ampLabel.text
    property string ampText: panel.ampValueLabel.text
    property string zoomText: panel.zoomValueLabel.text

    objectName: "slidersView"
    x: panel.frame.x + (panel.frame.width - width) / 2
    y: panel.frame.y + (panel.frame.height - height) / 2
    width: quarterTurned ? panel.frame.height : panel.frame.width
    height: quarterTurned ? panel.frame.width : panel.frame.height
    turn: panel.transform
    visible: !panel.hidden

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.bottom: ampSliderView.top
        anchors.bottomMargin: 12
        spacing: 2

        IconButton {
            objectName: "refreshButton"
            iconSource: "assets/refresh.svg"
            iconSize: 22
            text: qsTr("Reset the sliders")
            onActivated: root.panel.refreshAction()
        }
        NightSlider {
            objectName: "colorSlider"
            Accessible.name: qsTr("Colour")
            anchors.horizontalCenter: parent.horizontalCenter
            height: Math.max(96, Math.min(220, root.height - ampSliderView.height - 3 * Theme.touchTarget - 40))
            orientation: Qt.Vertical
            model: root.panel.colorSlider
            onMoved: root.panel.colorValueChanged(value)
        }
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 22
            height: 22
            source: "assets/colour.svg"
            sourceSize { width: 44; height: 44 }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("COLOR")
            color: Theme.text
            font.pixelSize: 10
            font.bold: true
        }
    }

    Column {
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.bottom: ampSliderView.top
        anchors.bottomMargin: 12
        spacing: 2
        visible: !root.panel.zoomSliderHidden

        Text {
            objectName: "zoomValueLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            height: Theme.touchTarget
            verticalAlignment: Text.AlignVCenter
            text: root.zoomText
            visible: !root.panel.zoomValueLabel.hidden
            color: Theme.accent
            font.pixelSize: Theme.fontNormal
            font.bold: true
        }
        NightSlider {
            objectName: "zoomSlider"
            Accessible.name: qsTr("Zoom")
            Accessible.description: root.zoomText
            anchors.horizontalCenter: parent.horizontalCenter
            height: Math.max(96, Math.min(220, root.height - ampSliderView.height - 3 * Theme.touchTarget - 40))
            orientation: Qt.Vertical
            model: root.panel.zoomSlider
            onMoved: root.panel.zoomValueChanged(value)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            height: 22
            verticalAlignment: Text.AlignVCenter
            text: qsTr("ZOOM")
            color: Theme.text
            font.pixelSize: 10
            font.bold: true
        }
    }

    // Declared last: Tab reaches the sliders as they are read, the edges' before the bottom's.
    Item {
        id: ampSliderView

        objectName: "ampSliderView"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8 + root.bottomInset
        width: Math.min(parent.width - 2 * Theme.touchTarget - 16, root.portraitPlacement ? 420 : 360)
        height: Theme.touchTarget
        visible: !root.panel.ampSliderView.hidden

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.sliderCaptionFill
        }
        Text {
            id: ampLabel

            objectName: "ampLabel"
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            text: root.ampCaption
            visible: !root.panel.ampLabel.hidden
            color: Theme.text
            font.pixelSize: Theme.fontSmall
            font.bold: true
        }
        NightSlider {
            objectName: "ampSlider"
            Accessible.name: root.panel.sliderName === qsTr("AMP") ? qsTr("Amplification")
                                                             : qsTr("Threshold")
            // The value as the label shows it ("40%"), beside the slider's number.
            Accessible.description: root.ampText
            anchors.left: ampLabel.right
            anchors.right: ampValue.left
            anchors.verticalCenter: parent.verticalCenter
            model: root.panel.ampSlider
            onMoved: root.panel.ampValueChanged(value)
        }
        Text {
            id: ampValue

            objectName: "ampValueLabel"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            horizontalAlignment: Text.AlignRight
            text: root.ampText
            visible: !root.panel.ampValueLabel.hidden
            color: Theme.accent
            font.pixelSize: Theme.fontSmall
            font.bold: true
        }
    }
}
