import QtQuick
import QtQuick.Controls
import QtMultimedia
import QtQuick.Window as QtWindow
import Nocterra
// The interface file "SlidersView" shares its name with the panel's controller type.
import Nocterra as Interface

// The camera screen: the live picture with the controls over it, in a portrait column centred
// in the window. Top: torch, sensitivity, self-timer or exposure time, colour or green, help.
// Bottom: the mode strip, the gallery button, the shutter of the mode and the camera switch; the
// panel of presets or durations opens above it. Everything is bound to the controller's
// outlets; presses go to its actions. The controls turn with the device (controller.transform).
Item {
    id: root

    required property CameraViewController controller
    // The screen is on top of the stack, its transition over.
    required property bool onTop
    readonly property real turn: controller.transform
    // The keys act on the camera while it is on top and the help is not being read.
    readonly property bool takesKeys: onTop && controller.howToUseView.hidden
    readonly property real topBarHeight: 88
    readonly property real bottomPanelHeight: 165


    objectName: "portraitCameraScreen"

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Item {
        id: column

        objectName: "cameraColumn"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, Math.round(parent.height * 9 / 16))
        height: parent.height
        clip: true

        Binding {
            target: root.controller
            property: "viewSize"
            value: Qt.size(column.width, column.height)
        }

        // --- the live picture: one engine's view at a time, both fitting the whole picture into
        // the area alike (bars where the shapes differ): what is seen is what is kept ---
        Item {
            id: liveArea

            objectName: "liveArea"
            y: root.controller.cameraViewTopConstraint.constant
            width: column.width
            height: column.height

            VideoOutput {
                id: liveVideo

                objectName: "cameraView"
                anchors.fill: parent
                fillMode: root.controller.cameraView.fillMode
                visible: !root.controller.cameraViewHidden
            }
            ImageViewItem {
                id: captureImage

                objectName: "captureImageView"
                anchors.fill: parent
                view: root.controller.captureImageView
            }
            GridOverlay {
                objectName: "gridOverlay"
                anchors.fill: parent
                shown: root.controller.gridShown
                area: root.controller.cameraViewHidden
                      ? captureImage.pictureRect : liveVideo.contentRect
            }
        }
        // Every photograph and snapshot flashes the live view briefly as it is taken.
        Rectangle {
            id: captureFlash

            objectName: "captureFlash"
            anchors.fill: liveArea
            color: Theme.captureFlash
            opacity: 0
            visible: opacity > 0

            SequentialAnimation {
                id: flashAnimation

                PropertyAction { target: captureFlash; property: "opacity"; value: 0.7 }
                NumberAnimation { target: captureFlash; property: "opacity"; to: 0; duration: 180 }
            }
            Connections {
                target: root.controller

                function onCaptureTaken(shot) {
                    if (shot === CameraViewController.Still)
                        flashAnimation.restart()
                }
            }
        }
        Binding {
            target: root.controller.cameraView
            property: "videoSink"
            value: liveVideo.videoSink
        }
        // Night vision's pictures are made no larger than the live area shows them.
        Binding {
            target: root.controller.cameraView
            property: "pixelSize"
            value: Qt.size(Math.round(liveVideo.width * QtWindow.Screen.devicePixelRatio),
                           Math.round(liveVideo.height * QtWindow.Screen.devicePixelRatio))
        }

        Interface.SlidersView {
            panel: root.controller.slidersView
            bottomInset: navBottom.visible && !quarterTurned ? navBottom.height : 0
        }

        // --- top controls ---
        CameraTopBar {
            id: topBar

            width: column.width
            height: root.topBarHeight
            controller: root.controller
            turn: root.turn
        }

        // --- countdowns ---
        Countdown {
            objectName: "photoTimerLabel"
            anchors.centerIn: parent
            label: root.controller.photoTimerLabel
            turn: root.turn
        }
        Countdown {
            objectName: "expTimerLabel"
            anchors.centerIn: parent
            label: root.controller.expTimerLabel
            turn: root.turn
        }

        // --- the panel of presets or durations, over the bottom of the picture ---
        CameraChoicePanel {
            id: navBottom

            y: bottomPanel.y - height
            width: column.width
            controller: root.controller
            turn: root.turn
        }

        // --- a timed exposure runs: a snapshot may be kept meanwhile; the whole pill is the button ---
        AbstractButton {
            objectName: "expPhotoCaptureView"
            anchors.horizontalCenter: parent.horizontalCenter
            y: topBar.height + 12
            width: snapshotRow.width + 24
            height: 52
            focusPolicy: Qt.NoFocus
            text: qsTr("Keep a snapshot now")
            Accessible.name: text
            visible: root.controller.expPhotoShowConstraint.active && !root.controller.expPhotoCaptureView.hidden
            onClicked: root.controller.captureExpPhotoDuringTimer(null)

            background: Rectangle {
                radius: 26
                color: (parent as AbstractButton).pressed ? Qt.lighter(Theme.panel, 1.6) : Theme.panel
            }
            contentItem: Item { // qmllint disable deferred-property-id
                Row {
                    id: snapshotRow

                    objectName: "captureExpPhotoDuringTimerButton"
                    anchors.centerIn: parent
                    spacing: 8

                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Theme.iconSize
                        height: Theme.iconSize
                        source: "assets/snapshot.svg"
                        sourceSize { width: 2 * Theme.iconSize; height: 2 * Theme.iconSize }
                        rotation: root.turn
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Keep a snapshot")
                        color: Theme.text
                        font.pixelSize: 13
                    }
                }
            }
        }

        // --- bottom panel: mode strip, gallery, shutter, camera switch ---
        CameraShutterBar {
            id: bottomPanel

            y: column.height - height
            width: column.width
            height: root.bottomPanelHeight
            controller: root.controller
            turn: root.turn
        }

        // --- the hint, over the shutter ---
        HintBubble {
            objectName: "tapMessageImgView"
            anchors.horizontalCenter: parent.horizontalCenter
            y: bottomPanel.y - height - 10
            visible: !root.controller.tapMessageImgView.hidden
            text: qsTr("Tap the shutter to start a long exposure,\nthen again to keep it. Swipe the names below to change mode.")
        }

        // --- the camera changes hands ---
        Rectangle {
            objectName: "prepareCameraView"
            anchors.fill: parent
            visible: !root.controller.prepareCameraView.hidden
            color: Theme.cameraCover

            Column {
                objectName: "prepareCameraSubView"
                anchors.centerIn: parent
                spacing: 12
                visible: !root.controller.prepareCameraSubView.hidden
                rotation: root.turn

                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: parent.visible
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Preparing the camera…")
                    color: Theme.text
                    font.pixelSize: Theme.fontNormal
                }
            }
        }

        // --- the camera failed ---
        CameraErrorCard {
            anchors.centerIn: parent
            controller: root.controller
        }

        // --- nothing to film ---
        NoCameraCard {
            anchors.centerIn: parent
            controller: root.controller
        }

        HelpOverlay {
            objectName: "howToUseView"
            anchors.fill: parent
            visible: !root.controller.howToUseView.hidden
            onClosed: root.controller.hideInfoViewAction()
        }
    }

    Shortcut {
        sequence: "Space"
        enabled: root.takesKeys
        onActivated: bottomPanel.pressVisibleShutter()
    }
    Shortcut {
        sequence: "Left"
        enabled: root.takesKeys
        onActivated: root.controller.didSwipeWithGesture(2)
    }
    Shortcut {
        sequence: "Right"
        enabled: root.takesKeys
        onActivated: root.controller.didSwipeWithGesture(1)
    }
    Shortcut {
        sequence: "T"
        enabled: root.takesKeys
        onActivated: root.controller.flashAction(root.controller.flashButton)
    }
    // Escape closes the help, the way it was opened.
    Shortcut {
        sequence: "Escape"
        enabled: root.onTop && !root.controller.howToUseView.hidden
        onActivated: root.controller.hideInfoViewAction()
    }
}
