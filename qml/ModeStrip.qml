pragma ComponentBehavior: Bound
import QtQuick
import Nocterra

// The mode strip: the six mode names in a row, the current one centred by the controller (the
// row's x is the leading constraint). A horizontal drag or flick swipes to the next or previous
// mode; a tap on a name moves toward that mode.
Item {
    id: root

    required property CameraViewController controller
    // Horizontal travel, logical pixels, or speed, pixels a second, that makes a swipe.
    readonly property real swipeDistance: 30
    readonly property real swipeSpeed: 400

    // Swipes left (1, next mode) or right (2, previous mode) for a drag of `dx` at `speed`.
    function finishDrag(dx, speed) {
        if (dx <= -swipeDistance || speed <= -swipeSpeed)
            controller.didSwipeWithGesture(1)
        else if (dx >= swipeDistance || speed >= swipeSpeed)
            controller.didSwipeWithGesture(2)
    }

    objectName: "cameraTypeView"
    visible: !controller.cameraTypeView.hidden
    clip: true

    Row {
        id: row

        x: root.controller.cameraTypeViewLeadingConstraint.constant
        height: parent.height

        Behavior on x {
            NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
        }

        Repeater {
            model: [root.controller.videoButton, root.controller.photoButton, root.controller.squareButton,
                root.controller.expPhotoButton, root.controller.expVideoButton,
                root.controller.nightStackButton]

            delegate: Item {
                id: mode

                required property var modelData

                objectName: ["videoButton", "photoButton", "squareButton", "expPhotoButton", "expVideoButton",
                    "nightStackButton"][modelData.tag]
                width: root.controller.modeButtonWidth
                height: row.height
                visible: !modelData.hidden
                // A screen reader reads each mode as a button, checked when it is the mode.
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.checkable: true
                Accessible.checked: modelData.selected
                Accessible.onPressAction: root.controller.selectMode(mode.modelData.tag)

                Text {
                    anchors.centerIn: parent
                    text: mode.modelData.title
                    color: mode.modelData.selected ? Theme.accent : Theme.text
                    opacity: mode.modelData.selected ? 1 : 0.75
                    font.pixelSize: 13
                    font.bold: true
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 6
                    width: 6
                    height: 6
                    radius: 3
                    color: Theme.accent
                    visible: mode.modelData.selected
                }
                TapHandler {
                    onTapped: root.controller.selectMode(mode.modelData.tag)
                }
            }
        }
    }

    DragHandler {
        id: drag

        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        onActiveChanged: {
            if (!active)
                root.finishDrag(translation.x, centroid.velocity.x)
        }
    }
}
