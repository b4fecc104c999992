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
    readonly property real turn: controller.transform
    readonly property real topBarHeight: 88
    readonly property real bottomPanelHeight: 165
    // The width the controls need, logical pixels: a phone's.
    readonly property real narrowestColumn: 360

    // Presses the shutter the current mode shows, as a tap on it would.
    function pressShutter() {
        bottomPanel.pressVisibleShutter()
    }

    objectName: "portraitCameraScreen"

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Item {
        id: column

        objectName: "cameraColumn"
        anchors.horizontalCenter: parent.horizontalCenter
        // 9:16 of the height, but never narrower than a phone where the window is wider: a short
        // window (a small screen at scale 2) keeps every control of the top bar.
        width: Math.min(parent.width, Math.max(Math.round(parent.height * 9 / 16),
                                               root.narrowestColumn))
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

            // Two fingers pinching, or the mouse wheel, zoom the picture as the zoom slider does,
            // where there is zoom (night vision): a wheel's notch by a sixth of an octave.
            PinchHandler {
                id: pinch

                property real startZoom: 1

                target: null
                onActiveChanged: {
                    if (active)
                        startZoom = root.controller.slidersView.zoomSlider.value
                }
                onUpdated: {
                    if (active)
                        root.controller.slidersView.zoomTo(startZoom * activeScale)
                }
            }
            WheelHandler {
                objectName: "liveZoomWheel"
                target: null
                onWheel: (event) => {
                    const panel = root.controller.slidersView
                    panel.zoomTo(panel.zoomSlider.value * Math.pow(2, event.angleDelta.y / 720))
                }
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

        // Tab goes through the controls in the order below: the top bar, the snapshot pill,
        // the open row of choices, the sliders, a card's button, then the bottom bar.

        // --- top controls ---
        CameraTopBar {
            id: topBar

            width: column.width
            height: root.topBarHeight
            controller: root.controller
            turn: root.turn
        }

        // --- a timed exposure runs: a snapshot may be kept meanwhile; the whole pill is the button ---
        AbstractButton {
            id: snapshotPill

            objectName: "expPhotoCaptureView"
            anchors.horizontalCenter: parent.horizontalCenter
            y: topBar.height + 12
            width: snapshotRow.width + 24
            height: 52
            // Reached with Tab, pressed with Space or Return; a click leaves the keyboard focus.
            focusPolicy: Qt.TabFocus
            text: qsTr("Keep a snapshot now")
            Accessible.name: text
            Accessible.onPressAction: if (enabled) clicked()
            Keys.onReturnPressed: if (enabled) clicked()
            Keys.onEnterPressed: if (enabled) clicked()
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

            FocusRing {
                control: snapshotPill
                cornerRadius: 26
            }
        }

        // --- the panel of presets or durations, over the bottom of the picture ---
        CameraChoicePanel {
            id: navBottom

            y: bottomPanel.y - height
            width: column.width
            controller: root.controller
            turn: root.turn
        }

        Interface.SlidersView {
            panel: root.controller.slidersView
            bottomInset: navBottom.visible && !quarterTurned ? navBottom.height : 0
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

        // --- the camera failed ---
        CameraErrorCard {
            anchors.centerIn: parent
            controller: root.controller
            z: 1
        }

        // --- nothing to film ---
        NoCameraCard {
            anchors.centerIn: parent
            controller: root.controller
            z: 1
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

        HelpOverlay {
            objectName: "howToUseView"
            controller: root.controller
            anchors.fill: parent
            z: 2
            visible: !root.controller.howToUseView.hidden
            onClosed: root.controller.hideInfoViewAction()
        }
    }
}
