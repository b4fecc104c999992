import QtQuick
import Nocterra

// One grip of the crop screen's rectangle: a touch target whose drag moves the rectangle's
// `edges` (Qt.LeftEdge, Qt.TopEdge, Qt.RightEdge, Qt.BottomEdge; all four move the whole
// rectangle) by the distance the finger went, converted to picture pixels by the controller. A
// corner draws an L of white bars, an edge one short bar, outside the rectangle's frame; the whole
// rectangle draws nothing. The parent places and sizes it (the target); the mark sits at its
// centre.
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
}
