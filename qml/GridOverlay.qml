pragma ComponentBehavior: Bound
import QtQuick
import Nocterra

// Lines that cut the live picture in thirds each way, for framing. They are drawn over `area`
// (the picture's fitted rectangle in this item's coordinates), cut to the item, never over the
// bars beside the picture; nothing while `area` is empty.
Item {
    id: root

    // The settings' grid is on.
    property bool shown: false
    // Where the picture lies, in this item's coordinates.
    property rect area
    readonly property rect visibleArea: {
        const left = Math.max(0, area.x)
        const top = Math.max(0, area.y)
        const right = Math.min(width, area.x + area.width)
        const bottom = Math.min(height, area.y + area.height)
        return Qt.rect(left, top, Math.max(0, right - left), Math.max(0, bottom - top))
    }

    visible: shown && visibleArea.width > 0 && visibleArea.height > 0

    Repeater {
        model: [1, 2]

        delegate: Rectangle {
            required property int modelData

            objectName: "gridColumn" + modelData
            x: Math.round(root.visibleArea.x + root.visibleArea.width * modelData / 3)
            y: root.visibleArea.y
            width: 1
            height: root.visibleArea.height
            color: Theme.gridLine
        }
    }
    Repeater {
        model: [1, 2]

        delegate: Rectangle {
            required property int modelData

            objectName: "gridRow" + modelData
            x: root.visibleArea.x
            y: Math.round(root.visibleArea.y + root.visibleArea.height * modelData / 3)
            width: root.visibleArea.width
            height: 1
            color: Theme.gridLine
        }
    }
}
