pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtMultimedia
import QtQuick.Window as QtWindow
import Nocterra
// The interface file "SlidersView" shares its name with the panel's controller type.
import Nocterra as Interface

// The camera screen's dual face: a portrait set (a bar of controls above the live picture, the
// shutter bar below) and a landscape set (the controls in a bar left of the picture, the mode
// strip, gallery, shutter and camera switch right of it), chosen by the face's layout. The live
// area lies at the face's frame and fits the camera's whole picture. Held landscape right, the
// whole screen is turned by 180 degrees. Presses go to the camera screen's actions; swipes on
// the strips to the face.
Item {
    id: root

    required property CameraViewController controller
    required property ViewController face
    readonly property bool landscape: face.landscape
    readonly property rect frame: face.cameraViewFrame

    // Presses the shutter the current mode shows, as a tap on it would.
    function pressShutter() {
        shutters.pressVisibleShutter()
    }

    objectName: "dualCameraScreen"

    Binding {
        target: root.controller
        property: "viewSize"
        value: Qt.size(root.width, root.height)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Item {
        id: content

        anchors.fill: parent
        rotation: root.face.screenRotation

        // Tab goes through the controls in the order below: the bar of controls, the snapshot
        // pill, the open row of choices, the sliders, a card's button, then the shutter bar or
        // the side panel.

        // --- the portrait set ---
        CameraTopBar {
            objectName: "portraitControls"
            width: root.width
            height: root.frame.y
            visible: !root.landscape
            controller: root.controller
            turn: 0
        }

        // --- the landscape set: controls left of the picture ---
        Rectangle {
            objectName: "landscapeControls"
            width: root.frame.x
            height: root.height
            visible: root.landscape
            color: Theme.bar

            Column {
                anchors.centerIn: parent
                spacing: 4

                IconButton {
                    objectName: "flashBtnL"
                    toggles: true
                    shown: !root.controller.flashView.hidden
                    model: root.face.flashButtons[1]
                    iconSource: "assets/flash_off.svg"
                    selectedIconSource: "assets/flash_on.svg"
                    text: qsTr("Torch")
                    turn: 0
                    onActivated: root.controller.flashAction(root.controller.flashButton)
                }
                IconButton {
                    objectName: "nightModeBtnL"
                    toggles: true
                    shown: !root.controller.nightModeView.hidden
                    model: root.face.nightModeButtons[1]
                    iconSource: "assets/night_mode.svg"
                    caption: root.controller.presetCaption
                    text: qsTr("Sensitivity")
                    turn: 0
                    onActivated: root.controller.nightModeAction(root.controller.nightModeButton)
                }
                IconButton {
                    objectName: "timerBtnL"
                    toggles: true
                    shown: !root.controller.timerView.hidden
                    model: root.face.timerButtons[1]
                    iconSource: "assets/timer.svg"
                    caption: root.controller.timerCaption
                    text: qsTr("Self-timer")
                    turn: 0
                    onActivated: root.controller.timerAction(root.controller.timerButton)
                }
                IconButton {
                    objectName: "expTimerBtnL"
                    toggles: true
                    shown: !root.controller.expTImerView.hidden
                    model: root.face.expTimerButtons[1]
                    iconSource: "assets/exposure_timer.svg"
                    caption: root.controller.exposureTimeCaption
                    text: qsTr("Exposure time")
                    turn: 0
                    onActivated: root.controller.expTimerAction(root.controller.expTimerButton)
                }
                IconButton {
                    objectName: "timerOffBtnL"
                    shown: !root.controller.timerOffView.hidden && !root.controller.timerOffImgView.hidden
                    iconSource: "assets/timer_off.svg"
                    text: qsTr("No exposure time")
                    turn: 0
                    onActivated: root.controller.timerOffAction(null)
                }
                IconButton {
                    objectName: "colorBtnL"
                    toggles: true
                    shown: !root.controller.colorView.hidden
                    model: root.controller.colorButton
                    iconSource: "assets/colour.svg"
                    text: qsTr("Colour night vision")
                    turn: 0
                    onActivated: root.controller.colorModeAction(root.controller.colorButton)
                }
                IconButton {
                    objectName: "greenBtnL"
                    toggles: true
                    shown: !root.controller.greenView.hidden
                    model: root.controller.greenButton
                    iconSource: "assets/green.svg"
                    text: qsTr("Green night vision")
                    turn: 0
                    onActivated: root.controller.greenModeAction(root.controller.greenButton)
                }
                IconButton {
                    objectName: "infoBtnL"
                    model: root.controller.infoButton
                    iconSource: "assets/info.svg"
                    text: qsTr("Help")
                    turn: 0
                    onActivated: root.controller.infoAction(root.controller.infoButton)
                }
                IconButton {
                    objectName: "settingsBtnL"
                    model: root.controller.settingsButton
                    iconSource: "assets/settings.svg"
                    text: qsTr("Settings")
                    turn: 0
                    onActivated: root.controller.settingsAction()
                }
            }
        }

        // --- a timed exposure runs: a snapshot may be kept meanwhile ---
        AbstractButton {
            id: snapshotPill

            objectName: "expPhotoCaptureView"
            // Over the live picture, declared before it for the order of Tab.
            z: 1
            x: root.frame.x + (root.frame.width - width) / 2
            y: root.frame.y + 12
            width: snapshotRow.width + 24
            height: 52
            // Reached with Tab, pressed with Space or Return; a click leaves the keyboard focus.
            focusPolicy: Qt.TabFocus
            text: qsTr("Keep a snapshot now")
            Accessible.name: text
            Accessible.onPressAction: if (enabled) clicked()
            Keys.onReturnPressed: if (enabled) clicked()
            Keys.onEnterPressed: if (enabled) clicked()
            visible: !root.controller.expPhotoCaptureView.hidden
            onClicked: root.controller.captureExpPhotoDuringTimer(null)

            background: Rectangle {
                radius: 26
                color: (parent as AbstractButton).pressed ? Qt.lighter(Theme.panel, 1.6) : Theme.panel
            }
            contentItem: Item { // qmllint disable deferred-property-id
                Row {
                    id: snapshotRow

                    anchors.centerIn: parent
                    spacing: 8

                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Theme.iconSize
                        height: Theme.iconSize
                        source: "assets/snapshot.svg"
                        sourceSize { width: 2 * Theme.iconSize; height: 2 * Theme.iconSize }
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


        // --- the landscape set's shutter has no room for the capture's time beside it: the time
        // of a countdown, an exposure (NIGHT's frames) or a recording shows over the picture ---
        DurationPill {
            objectName: "landscapeCaptureTime"
            x: root.frame.x + (root.frame.width - width) / 2
            y: root.frame.y + 12 + (snapshotPill.visible ? snapshotPill.height + 8 : 0)
            z: 1
            visible: root.landscape && text !== ""
            recording: root.controller.captureState === CameraViewController.Recording
            text: root.controller.stackText !== "" ? root.controller.stackText
                                                   : root.controller.captureTimeText
        }

        // --- the live picture, fitted whole ---
        Rectangle {
            id: liveArea

            objectName: "liveArea"
            x: root.frame.x
            y: root.frame.y
            width: root.frame.width
            height: root.frame.height
            color: root.face.cameraViewBackground
            clip: true

            VideoOutput {
                id: liveVideo

                objectName: "cameraView"
                anchors.fill: parent
                fillMode: VideoOutput.PreserveAspectFit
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
            Rectangle {
                id: captureFlash

                anchors.fill: parent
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

            CameraChoicePanel {
                id: choices

                y: liveArea.height - height
                width: liveArea.width
                controller: root.controller
                turn: 0
            }

            Interface.SlidersView {
                panel: root.controller.slidersView
                x: 0
                y: 0
                width: liveArea.width
                height: liveArea.height
                rotation: 0
                bottomInset: choices.visible ? choices.height : 0
                ampCaption: root.face.ampSliderTypeLabel.text
                ampText: root.face.ampSliderValueLabel.text
                zoomText: root.face.zoomSliderValueLabel.text
            }

            Countdown {
                objectName: "photoTimerLabel"
                anchors.centerIn: parent
                label: root.controller.photoTimerLabel
                turn: 0
            }
            Countdown {
                objectName: "expTimerLabel"
                anchors.centerIn: parent
                label: root.controller.expTimerLabel
                turn: 0
            }

            Rectangle {
                objectName: "prepareCameraView"
                anchors.fill: parent
                visible: !root.controller.prepareCameraView.hidden
                color: Theme.cameraCover

                BusyIndicator {
                    anchors.centerIn: parent
                    running: parent.visible
                }
            }

            CameraErrorCard {
                anchors.centerIn: parent
                controller: root.controller
            }
            NoCameraCard {
                anchors.centerIn: parent
                controller: root.controller
            }
        }
        Binding {
            target: root.controller.cameraView
            property: "videoSink"
            value: liveVideo.videoSink
        }
        Binding {
            target: root.controller.cameraView
            property: "pixelSize"
            value: Qt.size(Math.round(liveVideo.width * QtWindow.Screen.devicePixelRatio),
                           Math.round(liveVideo.height * QtWindow.Screen.devicePixelRatio))
        }

        // --- the portrait set's shutter bar ---
        CameraShutterBar {
            objectName: "portraitShutterBar"
            y: root.height - height
            width: root.width
            height: root.height - root.frame.y - root.frame.height
            visible: !root.landscape
            controller: root.controller
            turn: 0
        }

        // --- the landscape set: mode strip, gallery, shutter and switch right of the picture ---
        Rectangle {
            id: side

            objectName: "landscapeSidePanel"
            x: root.frame.x + root.frame.width
            width: root.width - x
            height: root.height
            visible: root.landscape
            color: Theme.bar
            clip: true

            Item {
                id: strip

                objectName: "cameraTypeViewL"
                width: 72
                height: parent.height

                Column {
                    y: root.face.cameraModeViewBottomConstraint

                    Behavior on y {
                        NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
                    }

                    Repeater {
                        model: [root.controller.videoButton, root.controller.photoButton,
                            root.controller.squareButton, root.controller.expPhotoButton,
                            root.controller.expVideoButton, root.controller.nightStackButton]

                        delegate: ModeButton {
                            required property ButtonModel modelData

                            objectName: ["videoBtnL", "photoBtnL", "squareBtnL", "expPhotoBtnL",
                                "expVideoBtnL", "nightStackBtnL"][modelData.tag]
                            controller: root.controller
                            model: modelData
                            fontSize: 11
                            ringInset: 2
                            width: strip.width
                            height: root.face.modeButtonHeight
                        }
                    }
                }
                DragHandler {
                    target: null
                    xAxis.enabled: false
                    onActiveChanged: {
                        if (active)
                            return
                        if (translation.y <= -30 || centroid.velocity.y <= -400)
                            root.face.didSwipeWithGesture(ViewController.SwipeUp)
                        else if (translation.y >= 30 || centroid.velocity.y >= 400)
                            root.face.didSwipeWithGesture(ViewController.SwipeDown)
                    }
                }
            }

            AbstractButton {
                id: galleryButton

                objectName: "galleryButton"
                x: strip.width + (side.width - strip.width - width) / 2
                y: 24
                width: 56
                height: 56
                // Reached with Tab, pressed with Space or Return; a click leaves the keyboard focus.
                focusPolicy: Qt.TabFocus
                text: qsTr("Your photos and videos")
                Accessible.name: text
                Accessible.onPressAction: if (enabled) clicked()
                Keys.onReturnPressed: if (enabled) clicked()
                Keys.onEnterPressed: if (enabled) clicked()
                onClicked: root.controller.photoBrowserAction()

                contentItem: Item {
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: Theme.thumbnailFill
                        border.color: Theme.thumbnailBorder
                        border.width: 2
                    }
                    Image {
                        anchors.centerIn: parent
                        width: 28
                        height: 28
                        source: "assets/gallery_placeholder.svg"
                        sourceSize { width: 56; height: 56 }
                        visible: root.controller.previewImgView.imageSize.width === 0
                    }
                    ImageViewItem {
                        objectName: "previewImgView"
                        anchors.fill: parent
                        anchors.margins: 3
                        view: root.controller.previewImgView
                    }
                }

                FocusRing {
                    control: galleryButton
                    cornerRadius: 10
                }
            }

            CameraShutters {
                id: shutters

                ringTextShown: false

                x: strip.width + (side.width - strip.width - width) / 2
                anchors.verticalCenter: parent.verticalCenter
                controller: root.controller
            }

            IconButton {
                objectName: "rotateCameraButton"
                x: strip.width + (side.width - strip.width - width) / 2
                y: parent.height - height - 24
                model: root.controller.rotateCameraButton
                iconSource: "assets/camera_switch.svg"
                iconSize: 30
                text: qsTr("Switch camera")
                turn: 0
                onActivated: root.controller.rotateCameraAction(root.controller.rotateCameraButton)
            }
        }

        // --- the hint, over the bottom of the picture, pointing at the controls below or beside ---
        HintBubble {
            objectName: "tapMessageImgView"
            maximumWidth: root.frame.width - 32
            x: root.frame.x + (root.frame.width - width) / 2
            y: root.landscape ? root.frame.y + root.frame.height - height - 16
                              : root.frame.y + root.frame.height - height - 10
            visible: !root.controller.tapMessageImgView.hidden
            text: root.landscape
                  ? qsTr("Tap the shutter to start a long exposure,\nthen again to keep it. Swipe the names on the right to change mode.")
                  : qsTr("Tap the shutter to start a long exposure,\nthen again to keep it. Swipe the names below to change mode.")
        }

        HelpOverlay {
            objectName: "howToUseView"
            controller: root.controller
            anchors.fill: parent
            visible: !root.controller.howToUseView.hidden
            onClosed: root.controller.hideInfoViewAction()
        }
    }
}
