pragma ComponentBehavior: Bound
import QtQuick
import Nocterra

// The mode strip: the six mode names in a row, the current one centred by the controller (the
// row's x is the leading constraint). A horizontal drag or flick swipes to the next or previous
// mode; a tap on a name, or Space on the name the keyboard reached, moves to that mode.
Item {
    id: root

    required property CameraViewController controller
    // Horizontal travel, logical pixels, or speed, pixels a second, that makes a swipe.
    readonly property real swipeDistance: 30
    readonly property real swipeSpeed: 400
    // The tag of the mode's name the keyboard has reached, -1 for none: the row shifts so that
    // it shows, wherever the current mode puts the row.
    property int focusedTag: -1
    readonly property real buttonWidth: controller.modeButtonWidth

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

        x: root.focusedTag < 0 || root.width < root.buttonWidth
           ? root.controller.cameraTypeViewLeadingConstraint.constant
           : Math.min(Math.max(root.controller.cameraTypeViewLeadingConstraint.constant,
                               root.width - (root.focusedTag + 1) * root.buttonWidth),
                      -root.focusedTag * root.buttonWidth)
        height: parent.height

        Behavior on x {
            NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
        }

        Repeater {
            model: [root.controller.videoButton, root.controller.photoButton, root.controller.squareButton,
                root.controller.expPhotoButton, root.controller.expVideoButton,
                root.controller.nightStackButton]

            delegate: ModeButton {
                id: mode

                required property ButtonModel modelData

                objectName: ["videoButton", "photoButton", "squareButton", "expPhotoButton", "expVideoButton",
                    "nightStackButton"][modelData.tag]
                controller: root.controller
                model: modelData
                marksCurrent: true
                width: root.controller.modeButtonWidth
                height: row.height
                visible: !modelData.hidden
                onActiveFocusChanged: {
                    if (activeFocus)
                        root.focusedTag = mode.modelData.tag
                    else if (root.focusedTag === mode.modelData.tag)
                        root.focusedTag = -1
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
