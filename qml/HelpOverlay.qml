import QtQuick
import QtQuick.Controls
import QtQuick.Window as QtWindow
import Nocterra

// The help overlay: what the six modes do, what the sliders and the top buttons change, and
// every key of the app. Its close button emits closed().
Rectangle {
    id: root

    // The durations the digits pick, the self-timer's and the exposure's, from the camera screen.
    required property CameraViewController controller
    readonly property string durationKeys: {
        const titles = (buttons) => {
            const out = []
            for (let i = 0; i < buttons.length; ++i)
                out.push((i + 1) + "\u00a0=\u00a0" + buttons[i].title) // "1 = 3s" never breaks
            return out.join(", ")
        }
        return qsTr("Self-timer in PHOTO and SQUARE (%1), exposure time in LONG EXP and NIGHT (%2); 0: none")
            .arg(titles(root.controller.timerDurButtons)).arg(titles(root.controller.expTimerButtons))
    }
    // The control the keyboard had reached when the help opened; it gets the focus back.
    property Item returnFocus: null
    property bool returnRing: false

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
        { title: qsTr("Tab, Shift+Tab"), text: qsTr("Next or previous control; an amber ring shows the one reached") },
        { title: qsTr("Space, Return"), text: qsTr("Press the control reached") },
        { title: qsTr("Space"), text: qsTr("Shutter, when no button is reached") },
        { title: qsTr("← →"), text: qsTr("Previous or next mode (also ↑ ↓ beside the names on the right of a wide window)") },
        { title: qsTr("0 – 9"), text: root.durationKeys },
        { title: qsTr("T"), text: qsTr("Torch") },
        { title: qsTr("[  ]"), text: qsTr("Turn the device left or right") },
        { title: qsTr("Ctrl+,"), text: qsTr("Settings (not during a capture)") },
        { title: qsTr("Escape, Alt+←"), text: qsTr("Back: closes this help, a sheet, a dialog or the player, leaves selection mode or a screen") },
        { title: qsTr("Delete"), text: qsTr("In the gallery and the preview: deletes the photos and videos chosen, or the one shown") },
        { title: qsTr("Space"), text: qsTr("In the player: play or pause") },
        { title: qsTr("← →"), text: qsTr("In the player: back or forward in the video") }
    ]

    signal closed()

    color: Theme.helpGround
    // Opened, the help takes the keyboard: Tab goes between its close button and its text (and
    // not to the controls beneath); closed, the keyboard goes back where it was.
    onVisibleChanged: {
        if (visible) {
            returnFocus = QtWindow.Window.activeFocusItem
            returnRing = (returnFocus as Control)?.visualFocus === true
            list.forceActiveFocus()
        } else if (returnFocus !== null) {
            returnFocus.forceActiveFocus(returnRing ? Qt.TabFocusReason : Qt.OtherFocusReason)
            returnFocus = null
        }
    }

    // Swallows presses so that nothing under the overlay reacts.
    MouseArea {
        anchors.fill: parent
    }

    Text {
        id: heading

        anchors.left: parent.left
        anchors.leftMargin: 20
        // Clear of the close button; a long translation on a narrow phone is cut short.
        anchors.right: close.left
        anchors.rightMargin: 8
        anchors.verticalCenter: close.verticalCenter
        elide: Text.ElideRight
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
        KeyNavigation.tab: list
        KeyNavigation.backtab: list
        onActivated: root.closed()
    }
    ListView {
        id: list

        objectName: "helpText"
        activeFocusOnTab: true
        keyNavigationEnabled: true
        KeyNavigation.tab: close
        KeyNavigation.backtab: close
        Accessible.role: Accessible.List
        Accessible.name: heading.text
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
            height: modelData.heading ? headingText.implicitHeight + 22
                                      : Math.max(32, entryText.implicitHeight + 10,
                                                 entryTitle.implicitHeight + 10)
            // Read as one line: the key or the name, then what it does.
            Accessible.role: modelData.heading ? Accessible.Heading : Accessible.StaticText
            Accessible.name: modelData.heading ? modelData.heading
                                               : (modelData.title ? modelData.title + ": " : "") + modelData.text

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
                wrapMode: Text.WordWrap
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
