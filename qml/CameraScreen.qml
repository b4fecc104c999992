import QtQuick
import QtQuick.Controls
import QtQuick.Controls as Controls
import QtMultimedia
import QtQuick.Window as QtWindow
import Nocterra
// The interface file "SlidersView" shares its name with the panel's controller type.
import "." as Interface

// The camera screen: the live picture with the controls over it, in a portrait column centred
// in the window. Top: torch, sensitivity, self-timer or exposure time, colour or green, help.
// Bottom: the mode strip, the gallery button, the shutter of the mode and the camera switch; the
// panel of presets or durations opens above it. Everything is bound to the controller's
// outlets; presses go to its actions. The controls turn with the device (controller.transform).
Item {
    id: root

    required property CameraViewController controller
    readonly property real turn: controller.transform
    // The keys act on the camera while it is on top and the help is not being read.
    readonly property bool takesKeys: StackView.status === StackView.Active
                                      && controller.howToUseView.hidden
    readonly property real topBarHeight: 88
    readonly property real bottomPanelHeight: 165

    // The title of the selected button among `buttons`, else `none`.
    function selectedTitle(buttons, none) {
        for (let i = 0; i < buttons.length; ++i) {
            if (buttons[i].selected)
                return buttons[i].title
        }
        return none
    }
    // Presses the shutter the current mode shows, as a tap on it would.
    function pressVisibleShutter() {
        for (const shutter of [capturePhoto, captureVideo, captureExpPhoto, captureExpVideo]) {
            if (shutter.visible && shutter.enabled) {
                shutter.activated()
                return
            }
        }
    }

    objectName: "cameraScreen"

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
                objectName: "captureImageView"
                anchors.fill: parent
                view: root.controller.captureImageView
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
        Rectangle {
            id: topBar

            width: column.width
            height: root.topBarHeight
            color: Theme.bar

            Row {
                id: topControls

                anchors.horizontalCenter: parent.horizontalCenter
                // Room below for a running duration.
                y: videoDuration.visible || expVideoDuration.visible ? 4 : (parent.height - height) / 2
                spacing: column.width < 380 ? 2 : 8

                IconButton {
                    objectName: "flashButton"
                    shown: !root.controller.flashView.hidden && !root.controller.flashImgView.hidden
                    model: root.controller.flashButton
                    iconSource: "assets/flash_off.svg"
                    selectedIconSource: "assets/flash_on.svg"
                    text: qsTr("Torch")
                    turn: root.turn
                    onActivated: root.controller.flashAction(root.controller.flashButton)
                }
                IconButton {
                    objectName: "nightModeButton"
                    shown: !root.controller.nightModeView.hidden && !root.controller.nightModeStack.hidden
                    model: root.controller.nightModeButton
                    iconSource: "assets/night_mode.svg"
                    caption: root.selectedTitle(root.controller.nightModeButtons, "")
                    text: qsTr("Sensitivity")
                    turn: root.turn
                    onActivated: root.controller.nightModeAction(root.controller.nightModeButton)
                }
                IconButton {
                    objectName: "timerButton"
                    shown: !root.controller.timerView.hidden
                    model: root.controller.timerButton
                    iconSource: "assets/timer.svg"
                    caption: !root.controller.timerLabel.hidden && root.controller.timerLabel.text !== ""
                             ? root.controller.timerLabel.text
                             : root.selectedTitle(root.controller.timerDurButtons, "")
                    text: qsTr("Self-timer")
                    turn: root.turn
                    onActivated: root.controller.timerAction(root.controller.timerButton)
                }
                IconButton {
                    objectName: "expTimerButton"
                    shown: !root.controller.expTImerView.hidden && !root.controller.expTimerStack.hidden
                    model: root.controller.expTimerButton
                    iconSource: "assets/exposure_timer.svg"
                    caption: root.selectedTitle(root.controller.expTimerButtons, "")
                    text: qsTr("Exposure time")
                    turn: root.turn
                    onActivated: root.controller.expTimerAction(root.controller.expTimerButton)
                }
                IconButton {
                    objectName: "timerOffButton"
                    shown: !root.controller.timerOffView.hidden && !root.controller.timerOffImgView.hidden
                    iconSource: "assets/timer_off.svg"
                    text: qsTr("No exposure time")
                    turn: root.turn
                    onActivated: root.controller.timerOffAction(null)
                }
                IconButton {
                    objectName: "colorButton"
                    shown: !root.controller.colorView.hidden
                    model: root.controller.colorButton
                    iconSource: "assets/colour.svg"
                    text: qsTr("Colour night vision")
                    turn: root.turn
                    onActivated: root.controller.colorModeAction(root.controller.colorButton)
                }
                IconButton {
                    objectName: "greenButton"
                    shown: !root.controller.greenView.hidden
                    model: root.controller.greenButton
                    iconSource: "assets/green.svg"
                    text: qsTr("Green night vision")
                    turn: root.turn
                    onActivated: root.controller.greenModeAction(root.controller.greenButton)
                }
                Item {
                    objectName: "expVideoView"
                    width: Theme.touchTarget
                    height: Theme.touchTarget
                    visible: !root.controller.expVideoView.hidden

                    Image {
                        anchors.centerIn: parent
                        width: Theme.iconSize
                        height: Theme.iconSize
                        source: "assets/exposure_video.svg"
                        sourceSize: Qt.size(2 * Theme.iconSize, 2 * Theme.iconSize)
                        rotation: root.turn

                        Behavior on rotation {
                            NumberAnimation { duration: Theme.turnDuration; easing.type: Easing.InOutQuad }
                        }
                    }
                }
                IconButton {
                    objectName: "infoButton"
                    shown: !root.controller.infoView.hidden
                    model: root.controller.infoButton
                    iconSource: "assets/info.svg"
                    text: qsTr("Help")
                    turn: root.turn
                    onActivated: root.controller.infoAction(root.controller.infoButton)
                }
            }

            // --- running durations, under the controls ---
            DurationPill {
                id: videoDuration

                objectName: "videoDurView"
                anchors.horizontalCenter: parent.horizontalCenter
                y: topControls.y + topControls.height + 2
                visible: !root.controller.videoDurView.hidden && !root.controller.videoDurationLabel.hidden
                text: root.controller.videoDurationLabel.text
                recording: root.controller.captureVideoButton.selected
            }
            DurationPill {
                id: expVideoDuration

                objectName: "expVideoDurView"
                anchors.horizontalCenter: parent.horizontalCenter
                y: topControls.y + topControls.height + 2
                visible: !root.controller.expVideoDurView.hidden && !root.controller.expVideoDurationLabel.hidden
                text: root.controller.expVideoDurationLabel.text
                recording: root.controller.captureExpVideoButton.selected
            }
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
        Rectangle {
            id: navBottom

            objectName: "navBottomView"
            y: bottomPanel.y - height
            width: column.width
            height: 60
            visible: !root.controller.navBottomView.hidden
            color: Theme.panel

            Row {
                objectName: "nightModeStackView"
                anchors.centerIn: parent
                spacing: 10
                visible: !root.controller.nightModeStackView.hidden

                Repeater {
                    model: root.controller.nightModeButtons

                    delegate: TitleButton {
                        required property var modelData

                        objectName: "nightModeButton" + modelData.tag
                        model: modelData
                        fontSize: 13
                        turn: root.turn
                        onActivated: root.controller.nightModeTypeAction(modelData)
                    }
                }
            }
            Row {
                objectName: "timerStackView"
                anchors.centerIn: parent
                spacing: 10
                visible: !root.controller.timerStackView.hidden

                Repeater {
                    model: root.controller.timerDurButtons

                    delegate: TitleButton {
                        required property var modelData

                        objectName: "timerDurButton" + modelData.tag
                        width: Math.max(Theme.touchTarget, root.controller.expTimerStackWidthConstraint.constant)
                        model: modelData
                        fontSize: root.controller.timerDurFontSize
                        turn: root.turn
                        onActivated: root.controller.timerDurAction(modelData)
                    }
                }
            }
            Flickable {
                objectName: "expTimerScrollView"
                anchors.verticalCenter: parent.verticalCenter
                x: Math.max(0, (parent.width - width) / 2)
                width: Math.min(parent.width, contentWidth)
                height: Theme.touchTarget
                contentWidth: expTimerRow.width
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                visible: !root.controller.expTimerScrollView.hidden

                Row {
                    id: expTimerRow

                    Repeater {
                        model: root.controller.expTimerButtons

                        delegate: TitleButton {
                            required property var modelData

                            objectName: "expTimerDurButton" + modelData.tag
                            // The stack's width, narrowed so that every duration fits on the screen
                            // where a touch target allows.
                            width: Math.max(Theme.touchTarget,
                                            Math.min(root.controller.expTimerStackWidthConstraint.constant,
                                                     navBottom.width / root.controller.expTimerButtons.length))
                            model: modelData
                            fontSize: root.controller.timerDurFontSize
                            turn: root.turn
                            onActivated: root.controller.expTimerDurAction(modelData)
                        }
                    }
                }
            }
        }

        // --- a timed exposure runs: a snapshot may be kept meanwhile ---
        Rectangle {
            objectName: "expPhotoCaptureView"
            anchors.horizontalCenter: parent.horizontalCenter
            y: topBar.height + 12
            width: snapshotRow.width + 24
            height: 52
            radius: 26
            color: Theme.panel
            visible: root.controller.expPhotoShowConstraint.active && !root.controller.expPhotoCaptureView.hidden

            Row {
                id: snapshotRow

                anchors.centerIn: parent
                spacing: 4

                IconButton {
                    objectName: "captureExpPhotoDuringTimerButton"
                    iconSource: "assets/snapshot.svg"
                    text: qsTr("Keep a snapshot now")
                    turn: root.turn
                    onActivated: root.controller.captureExpPhotoDuringTimer(null)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Keep a snapshot")
                    color: Theme.text
                    font.pixelSize: 13
                }
            }
        }

        // --- bottom panel: mode strip, gallery, shutter, camera switch ---
        Rectangle {
            id: bottomPanel

            y: column.height - height
            width: column.width
            height: root.bottomPanelHeight
            color: Theme.bar

            ModeStrip {
                width: parent.width
                height: Theme.touchTarget + 4
                controller: root.controller
            }

            AbstractButton {
                objectName: "galleryButton"
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.verticalCenter: shutters.verticalCenter
                width: 56
                height: 56
                focusPolicy: Qt.NoFocus
                text: qsTr("Your photos and videos")
                onClicked: root.controller.photoBrowserAction()

                contentItem: Item {
                    objectName: "galleryButton.icon"
                    rotation: root.turn

                    Behavior on rotation {
                        NumberAnimation { duration: Theme.turnDuration; easing.type: Easing.InOutQuad }
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: "#26ffffff"
                        border.color: "#e6ffffff"
                        border.width: 2
                    }
                    Image {
                        anchors.centerIn: parent
                        width: 28
                        height: 28
                        source: "assets/gallery_placeholder.svg"
                        sourceSize: Qt.size(56, 56)
                        visible: root.controller.previewImgView.imageSize.width === 0
                    }
                    ImageViewItem {
                        objectName: "previewImgView"
                        anchors.fill: parent
                        anchors.margins: 3
                        view: root.controller.previewImgView
                    }
                }
            }

            Item {
                id: shutters

                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 18
                width: 80
                height: 80

                CaptureButton {
                    id: capturePhoto

                    objectName: "capturePhotoButton"
                    anchors.fill: parent
                    model: root.controller.capturePhotoButton
                    iconSource: "assets/shutter_photo.svg"
                    text: qsTr("Take a photo")
                    onActivated: root.controller.capturePhotoAction(root.controller.capturePhotoButton)
                }
                CaptureButton {
                    id: captureVideo

                    objectName: "captureVideoButton"
                    anchors.fill: parent
                    model: root.controller.captureVideoButton
                    iconSource: "assets/shutter_video.svg"
                    activeIconSource: "assets/shutter_stop.svg"
                    text: model.selected ? qsTr("Stop recording") : qsTr("Record a video")
                    onActivated: root.controller.captureVideoAction(root.controller.captureVideoButton)
                }
                CaptureButton {
                    id: captureExpPhoto

                    objectName: "captureExpPhotoButton"
                    anchors.fill: parent
                    model: root.controller.captureExpPhotoButton
                    iconSource: "assets/shutter_long_exposure.svg"
                    activeIconSource: "assets/shutter_long_exposure_stop.svg"
                    active: root.controller.isExpPhotoStart
                    text: active ? qsTr("End the exposure") : qsTr("Start a long exposure")
                    onActivated: root.controller.captureExpPhotoAction(root.controller.captureExpPhotoButton)
                }
                CaptureButton {
                    id: captureExpVideo

                    objectName: "captureExpVideoButton"
                    anchors.fill: parent
                    model: root.controller.captureExpVideoButton
                    iconSource: "assets/shutter_exposure_video.svg"
                    activeIconSource: "assets/shutter_stop.svg"
                    text: model.selected ? qsTr("Stop recording") : qsTr("Record an exposure video")
                    onActivated: root.controller.captureExpVideoAction(root.controller.captureExpVideoButton)
                }
            }

            IconButton {
                objectName: "rotateCameraButton"
                anchors.right: parent.right
                anchors.rightMargin: 28
                anchors.verticalCenter: shutters.verticalCenter
                model: root.controller.rotateCameraButton
                iconSource: "assets/camera_switch.svg"
                iconSize: 30
                text: qsTr("Switch camera")
                turn: root.turn
                onActivated: root.controller.rotateCameraAction(root.controller.rotateCameraButton)
            }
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
            color: "#cc000000"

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
        Rectangle {
            objectName: "cameraError"
            anchors.centerIn: parent
            width: Math.min(column.width - 40, 320)
            height: errorColumn.implicitHeight + 32
            radius: 14
            color: Theme.panel
            visible: !root.controller.cameraErrorLabel.hidden

            Column {
                id: errorColumn

                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 14

                Text {
                    objectName: "cameraErrorLabel"
                    width: parent.width
                    text: root.controller.cameraErrorLabel.text
                    color: Theme.text
                    font.pixelSize: Theme.fontNormal
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                }
                TextButton {
                    objectName: "retryCameraButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Try again")
                    prominent: true
                    onClicked: root.controller.retryCameraAction()
                }
            }
        }

        // --- nothing to film ---
        Rectangle {
            objectName: "noCamera"
            anchors.centerIn: parent
            width: Math.min(column.width - 40, 320)
            height: noCameraColumn.implicitHeight + 36
            radius: 14
            color: Theme.panel
            visible: !root.controller.noCameraLabel.hidden

            Column {
                id: noCameraColumn

                anchors.centerIn: parent
                width: parent.width - 36
                spacing: 12

                Text {
                    objectName: "noCameraLabel"
                    width: parent.width
                    text: root.controller.noCameraLabel.text
                    color: Theme.text
                    font.pixelSize: Theme.fontLarge
                    font.bold: true
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Text {
                    width: parent.width
                    text: root.controller.noCameraDetailLabel.text
                    color: Theme.dimText
                    font.pixelSize: Theme.fontNormal
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                }
                TextButton {
                    objectName: "useDemoSceneButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Use the demo scene")
                    prominent: true
                    onClicked: root.controller.useDemoSceneAction()
                }
            }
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
        onActivated: root.pressVisibleShutter()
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
        enabled: root.StackView.status === StackView.Active && !root.controller.howToUseView.hidden
        onActivated: root.controller.hideInfoViewAction()
    }
}
