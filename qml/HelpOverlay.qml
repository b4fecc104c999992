import QtQuick
import QtQuick.Controls
import Nocterra

// The help overlay: what the six modes do, what the sliders and the top buttons change, and
// the keys on a desktop. Its close button emits closed().
Rectangle {
    id: root

    // Rows of the help: a heading or an entry with its icon and text.
    readonly property var entries: [
        { heading: qsTr("Modes: swipe the names at the bottom, or tap one") },
        { title: qsTr("VIDEO"), text: qsTr("Night-vision video. Tap the red button to record, again to stop.") },
        { title: qsTr("PHOTO"), text: qsTr("Night-vision photo, with a self-timer if you pick one (stopwatch).") },
        { title: qsTr("SQUARE"), text: qsTr("The same photo, cropped square.") },
        { title: qsTr("LONG EXP"), text: qsTr("Long exposure: tap the shutter to start gathering light, so that moving lights leave trails; tap again to keep the photo. With an exposure time picked, it ends by itself.") },
        { title: qsTr("EXP VIDEO"), text: qsTr("Records the long exposure as it builds up, as a video.") },
        { title: qsTr("NIGHT"), text: qsTr("A clean, bright photo of a dark, still scene, even held in the hand: tap the shutter and hold the camera steady while it stacks frames (the picture gets cleaner, the shutter counts them); tap again to keep the photo. Moving lights vanish instead of leaving trails. With an exposure time picked, it ends by itself.") },
        { heading: qsTr("Sliders") },
        { title: qsTr("AMP"), text: qsTr("Brightens the night-vision picture.") },
        { title: qsTr("THR"), text: qsTr("In the long-exposure modes: how much light each moment adds.") },
        { title: qsTr("COLOR"), text: qsTr("From grey to vivid colours.") },
        { title: qsTr("ZOOM"), text: qsTr("Enlarges the night-vision picture up to 4×.") },
        { heading: qsTr("Buttons") },
        { icon: "assets/night_mode.svg", text: qsTr("Sensitivity: NORMAL, HIGH or MAX.") },
        { icon: "assets/flash_on.svg", text: qsTr("Torch on or off.") },
        { icon: "assets/colour.svg", text: qsTr("Colour night vision.") },
        { icon: "assets/green.svg", text: qsTr("Green night vision, for the darkest scenes.") },
        { icon: "assets/exposure_timer.svg", text: qsTr("Exposure time of a long exposure or a night photo.") },
        { icon: "assets/camera_switch.svg", text: qsTr("Front or back camera.") },
        { icon: "assets/gallery_placeholder.svg", text: qsTr("Your photos and videos (bottom left).") },
        { heading: qsTr("Keys") },
        { title: qsTr("Space"), text: qsTr("Shutter") },
        { title: qsTr("← →"), text: qsTr("Previous or next mode") },
        { title: qsTr("T"), text: qsTr("Torch") },
        { title: qsTr("[  ]"), text: qsTr("Turn the device left or right") }
    ]

    signal closed()

    color: Theme.helpGround

    // Swallows presses so that nothing under the overlay reacts.
    MouseArea {
        anchors.fill: parent
    }

    Text {
        id: heading

        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: close.verticalCenter
        text: qsTr("How to use Nocterra")
        color: Theme.text
        font.pixelSize: Theme.fontLarge
        font.bold: true
    }
    IconButton {
        id: close

        objectName: "hideInfoButton"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        iconSource: "assets/close.svg"
        text: qsTr("Close the help")
        onActivated: root.closed()
    }
    ListView {
        anchors.top: close.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        clip: true
        model: root.entries
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            required property var modelData

            width: ListView.view.width
            height: modelData.heading ? headingText.implicitHeight + 22 : Math.max(32, entryText.implicitHeight + 10)

            Text {
                id: headingText

                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                width: parent.width
                visible: !!parent.modelData.heading
                text: parent.modelData.heading || ""
                color: Theme.accent
                font.pixelSize: Theme.fontNormal
                font.bold: true
                wrapMode: Text.WordWrap
            }
            Text {
                id: entryTitle

                y: 5
                width: 78
                visible: !parent.modelData.heading && !!parent.modelData.title
                text: parent.modelData.title || ""
                color: Theme.text
                font.pixelSize: 13
                font.bold: true
            }
            Image {
                y: 3
                width: 24
                height: 24
                visible: !!parent.modelData.icon
                source: parent.modelData.icon || ""
                sourceSize { width: 48; height: 48 }
            }
            Text {
                id: entryText

                x: 86
                y: 5
                width: parent.width - x
                visible: !parent.modelData.heading
                text: parent.modelData.text || ""
                color: Theme.dimText
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
        }
    }
}
