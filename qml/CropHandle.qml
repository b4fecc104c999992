import QtQuick
import Nocterra

// One grip of the crop screen's rectangle: a touch target whose drag moves the rectangle's
// `edges` (Qt.LeftEdge, Qt.TopEdge, Qt.RightEdge, Qt.BottomEdge; all four move the whole
// rectangle) by the distance the finger went, converted to picture pixels by the controller. A
// corner draws an L of white bars, an edge one short bar, outside the rectangle's frame; the whole
// rectangle draws nothing. The parent places and sizes it (the target); the mark sits at its
// centre.
//
// It is reached with Tab (a ring shows round it); the arrow keys then move its edges a step
// (1 % of the picture's side), with Shift ten. A screen reader finds it as a slider named by the
// parent (Accessible.name): "increase" moves it outwards, "decrease" inwards, and its value is
// the share of the picture kept, in per cent.
Item {
    id: root

    required property CropViewController controller
    required property int edges
    // How far the edges have moved since the drag began, in picture pixels: the drag keeps
    // asking for the rest of its distance, so a finger that went past the picture's edge and
    // comes back moves the rectangle only once it is back where the edge stopped.
    property point moved: Qt.point(0, 0)
    readonly property bool dragging: drag.active
    readonly property bool movesLeft: (edges & Qt.LeftEdge) !== 0
    readonly property bool movesRight: (edges & Qt.RightEdge) !== 0
    readonly property bool movesTop: (edges & Qt.TopEdge) !== 0
    readonly property bool movesBottom: (edges & Qt.BottomEdge) !== 0
    readonly property bool corner: (movesLeft || movesRight) && (movesTop || movesBottom) && !(movesLeft && movesRight)
    readonly property real thickness: 4
    readonly property real arm: 22
    // What the screen reader reads as its value: the per cent of the picture the rectangle keeps.
    readonly property real value: {
        const size = root.controller.pictureSize
        const kept = root.controller.cropRect
        return size.width > 0 && size.height > 0
                ? Math.round(100 * kept.width * kept.height / (size.width * size.height)) : 0
    }
    readonly property real minimumValue: 0
    readonly property real maximumValue: 100
    // The ring shows only for the keyboard: a press or drag never gives it the focus.
    readonly property bool visualFocus: activeFocus

    activeFocusOnTab: true
    Accessible.role: Accessible.Slider
    Accessible.description: qsTr("%1 × %2 pixels kept")
                                .arg(Math.round(root.controller.cropRect.width))
                                .arg(Math.round(root.controller.cropRect.height))
    Accessible.onIncreaseAction: root.controller.growEdges(root.edges, 1)
    Accessible.onDecreaseAction: root.controller.growEdges(root.edges, -1)
    Keys.onPressed: event => {
        const big = (event.modifiers & Qt.ShiftModifier) !== 0
        const across = event.key === Qt.Key_Left ? -1 : event.key === Qt.Key_Right ? 1 : 0
        const down = event.key === Qt.Key_Up ? -1 : event.key === Qt.Key_Down ? 1 : 0
        event.accepted = across !== 0 || down !== 0
        if (event.accepted)
            root.controller.stepEdges(root.edges, across, down, big)
    }

    DragHandler {
        id: drag

        target: null
        dragThreshold: 0
        onActiveChanged: root.moved = Qt.point(0, 0)
        onTranslationChanged: {
            if (!active)
                return
            const wanted = root.controller.pictureDelta(Qt.point(translation.x, translation.y))
            const step = root.controller.moveEdgesBy(root.edges, Qt.point(wanted.x - root.moved.x, wanted.y - root.moved.y))
            root.moved = Qt.point(root.moved.x + step.x, root.moved.y + step.y)
        }
    }

    // Across: a corner's arm along its top or bottom edge, or a top or bottom edge's bar.
    Rectangle {
        readonly property real length: root.corner ? root.arm + root.thickness : root.arm + 6

        visible: root.corner || ((root.movesTop || root.movesBottom) && !root.movesLeft && !root.movesRight)
        x: root.corner ? (root.movesLeft ? root.width / 2 - root.thickness : root.width / 2 - root.arm)
                       : (root.width - length) / 2
        y: root.movesTop ? root.height / 2 - root.thickness : root.height / 2
        width: length
        height: root.thickness
        radius: 1
        color: Theme.text
    }
    // Down: a corner's arm along its left or right edge, or a left or right edge's bar.
    Rectangle {
        readonly property real length: root.corner ? root.arm + root.thickness : root.arm + 6

        visible: root.corner || ((root.movesLeft || root.movesRight) && !root.movesTop && !root.movesBottom)
        x: root.movesLeft ? root.width / 2 - root.thickness : root.width / 2
        y: root.corner ? (root.movesTop ? root.height / 2 - root.thickness : root.height / 2 - root.arm)
                       : (root.height - length) / 2
        width: root.thickness
        height: length
        radius: 1
        color: Theme.text
    }

    FocusRing {
        control: root
        shown: root.visualFocus
    }
}
