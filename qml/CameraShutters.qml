import QtQuick
import Nocterra

// The shutters of the six modes in one place, the current mode's shown: photo (with the
// self-timer's time on its ring), movie, long exposure and night (with the exposure's time, and
// night's frames) and exposure video. A press goes to the controller's capture action of the mode.
Item {
    id: root

    required property CameraViewController controller
    // The keyboard was on a shutter that hid (the mode changed): the mode's shutter gets it.
    property bool focusFollows: false
    // The capture's time shows above the shutter; off where there is no room for it there (the
    // face shows it elsewhere).
    property bool ringTextShown: true

    // Passes the keyboard from a shutter that hid to the one that shows, once the mode's
    // shutters have settled (the new one may show before or after the old one hides).
    function shutterVisibility(shutter) {
        if (!shutter.visible && shutter.activeFocus)
            root.focusFollows = true
        Qt.callLater(root.settleFocus)
    }
    function settleFocus() {
        if (!root.focusFollows)
            return
        for (const shutter of [capturePhoto, captureVideo, captureExpPhoto, captureExpVideo]) {
            if (shutter.visible) {
                root.focusFollows = false
                shutter.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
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

    width: 80
    height: 80
    objectName: "shutters"

    // What a screen reader announces of the capture under way: a status whose name changes every
    // second (the countdown, the exposure's or the recording's time), beneath the shutters.
    Item {
        objectName: "captureStatus"
        anchors.fill: parent
        Accessible.role: Accessible.StatusBar
        Accessible.name: root.controller.captureAnnouncement
    }

    CaptureButton {
        id: capturePhoto

        objectName: "capturePhotoButton"
        onVisibleChanged: root.shutterVisibility(capturePhoto)
        anchors.fill: parent
        model: root.controller.capturePhotoButton
        iconSource: "assets/shutter_photo.svg"
        ringText: root.ringTextShown
                  && root.controller.captureState === CameraViewController.Countdown
                  ? root.controller.captureTimeText : ""
        progress: root.controller.captureState === CameraViewController.Countdown
                  ? root.controller.captureProgress : -1
        text: qsTr("Take a photo")
        onActivated: root.controller.capturePhotoAction(root.controller.capturePhotoButton)
    }
    CaptureButton {
        id: captureVideo

        objectName: "captureVideoButton"
        onVisibleChanged: root.shutterVisibility(captureVideo)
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
        onVisibleChanged: root.shutterVisibility(captureExpPhoto)
        anchors.fill: parent
        model: root.controller.captureExpPhotoButton
        iconSource: "assets/shutter_long_exposure.svg"
        activeIconSource: "assets/shutter_long_exposure_stop.svg"
        active: root.controller.isExpPhotoStart
        // NIGHT counts its stack's frames and their time; LONG EXP the exposure's time.
        ringText: !root.ringTextShown
                  || root.controller.captureState !== CameraViewController.Exposing ? ""
                  : root.controller.stackText !== "" ? root.controller.stackText
                  : root.controller.captureTimeText
        progress: root.controller.captureState === CameraViewController.Exposing
                  ? root.controller.captureProgress : -1
        text: root.controller.cameraMode === 5
              ? (active ? qsTr("End the night photo") : qsTr("Start a night photo"))
              : (active ? qsTr("End the exposure") : qsTr("Start a long exposure"))
        onActivated: root.controller.captureExpPhotoAction(root.controller.captureExpPhotoButton)
    }
    CaptureButton {
        id: captureExpVideo

        objectName: "captureExpVideoButton"
        onVisibleChanged: root.shutterVisibility(captureExpVideo)
        anchors.fill: parent
        model: root.controller.captureExpVideoButton
        iconSource: "assets/shutter_exposure_video.svg"
        activeIconSource: "assets/shutter_stop.svg"
        text: model.selected ? qsTr("Stop recording") : qsTr("Record an exposure video")
        onActivated: root.controller.captureExpVideoAction(root.controller.captureExpVideoButton)
    }
}
