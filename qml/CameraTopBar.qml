import QtQuick
import Nocterra

// The camera screen's top bar: torch, sensitivity, self-timer or exposure time, colour or green,
// help, settings, and under them the running length of a recording.
Rectangle {
    id: root

    required property CameraViewController controller
    // The controls' turn in degrees (the controller's transform).
    required property real turn

    color: Theme.bar

    Row {
        id: topControls

        anchors.horizontalCenter: parent.horizontalCenter
        // Room below for a running duration.
        y: videoDuration.visible || expVideoDuration.visible ? 4 : (parent.height - height) / 2
        spacing: root.width < 380 ? 2 : 8

        IconButton {
            objectName: "flashButton"
            toggles: true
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
            toggles: true
            shown: !root.controller.nightModeView.hidden && !root.controller.nightModeStack.hidden
            model: root.controller.nightModeButton
            iconSource: "assets/night_mode.svg"
            caption: root.controller.presetCaption
            text: qsTr("Sensitivity")
            turn: root.turn
            onActivated: root.controller.nightModeAction(root.controller.nightModeButton)
        }
        IconButton {
            objectName: "timerButton"
            toggles: true
            shown: !root.controller.timerView.hidden
            model: root.controller.timerButton
            iconSource: "assets/timer.svg"
            caption: root.controller.timerCaption
            text: qsTr("Self-timer")
            turn: root.turn
            onActivated: root.controller.timerAction(root.controller.timerButton)
        }
        IconButton {
            objectName: "expTimerButton"
            toggles: true
            shown: !root.controller.expTImerView.hidden && !root.controller.expTimerStack.hidden
            model: root.controller.expTimerButton
            iconSource: "assets/exposure_timer.svg"
            caption: root.controller.exposureTimeCaption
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
            toggles: true
            shown: !root.controller.colorView.hidden
            model: root.controller.colorButton
            iconSource: "assets/colour.svg"
            text: qsTr("Colour night vision")
            turn: root.turn
            onActivated: root.controller.colorModeAction(root.controller.colorButton)
        }
        IconButton {
            objectName: "greenButton"
            toggles: true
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

            Turning {
                anchors.centerIn: parent
                width: Theme.iconSize
                height: Theme.iconSize
                turn: root.turn

                Image {
                    anchors.fill: parent
                    source: "assets/exposure_video.svg"
                    sourceSize { width: 2 * Theme.iconSize; height: 2 * Theme.iconSize }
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
        IconButton {
            objectName: "settingsButton"
            model: root.controller.settingsButton
            iconSource: "assets/settings.svg"
            text: qsTr("Settings")
            turn: root.turn
            onActivated: root.controller.settingsAction()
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
