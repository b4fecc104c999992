pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Nocterra

// The crop screen, over the whole window of the screen that shows it: on black, the picture
// fitted whole as the controller turns it, dimmed outside the crop rectangle; the rectangle has
// a white frame, a grip at each corner and edge and a drag inside it that moves it; its size in
// pixels sits above the picture. Under the picture, the shapes it can be given at once (its own,
// square, 4:3, 16:9; the one it has lit). The bar at the bottom has Cancel, turn left, turn
// right, Reset and Done. Geometry comes from the controller: the screen tells it the size of the
// picture's area and hands it the drags, in logical pixels. While shown it takes every press,
// wheel turn and key, so nothing reaches the screen below. Escape cancels, Return is Done.
//
// From the keyboard: Tab goes round the rectangle, its four corners, its four edges, the shapes
// and the bar; the arrow keys move what has the focus (CropHandle); Space or Return presses a
// focused button, Return elsewhere is Done.
Item {
    id: root

    required property CropViewController controller
    readonly property real barHeight: Theme.touchTarget + 24
    // A window wider than tall keeps its height for the picture: the shapes stand in a column
    // at the right instead of a row under the picture.
    readonly property bool sideways: width > height
    readonly property real shapesHeight: sideways ? 0 : Theme.touchTarget + 4
    readonly property real shapesWidth: sideways ? shapes.width + 8 : 0
    // Room around the picture for the half of each grip that lies outside the rectangle.
    readonly property real margin: Theme.touchTarget / 2 + 4
    readonly property real grip: Theme.touchTarget
    readonly property rect picture: controller.shownPictureRect
    readonly property rect crop: controller.shownCropRect
    readonly property bool adjusting: mover.dragging || topLeft.dragging || topRight.dragging
                                      || bottomLeft.dragging || bottomRight.dragging || topEdge.dragging
                                      || bottomEdge.dragging || leftEdge.dragging || rightEdge.dragging

    // Return: the focused button of the bar is pressed; anywhere else it means Done.
    function pressFocusedOrDone() {
        const item = root.Window.activeFocusItem
        if (item instanceof Controls.AbstractButton) {
            if (item.enabled)
                item.clicked()
        } else {
            root.controller.done()
        }
    }

    objectName: "cropScreen"
    anchors.fill: parent
    focus: true
    Keys.onEscapePressed: root.controller.cancel()
    Keys.onBackPressed: root.controller.cancel()
    Keys.onReturnPressed: root.pressFocusedOrDone()
    Keys.onEnterPressed: root.pressFocusedOrDone()
    Component.onCompleted: forceActiveFocus()

    // Presses, wheel turns and hovering anywhere stop here.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }
    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Text {
        objectName: "cropSize"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: area.top
        anchors.bottomMargin: root.margin - 4
        text: qsTr("%1 × %2").arg(Math.round(root.controller.cropRect.width)).arg(Math.round(root.controller.cropRect.height))
        color: Theme.dimText
        font.pixelSize: Theme.fontSmall
    }

    // The picture's area; everything in it is placed by the controller's rectangles.
    Item {
        id: area

        x: root.margin
        y: root.margin + 20
        width: root.width - 2 * root.margin - root.shapesWidth
        height: root.height - root.barHeight - root.shapesHeight - y - root.margin

        Binding {
            target: root.controller
            property: "viewSize"
            value: Qt.size(area.width, area.height)
        }

        ImageViewItem {
            objectName: "cropImage"
            x: root.picture.x
            y: root.picture.y
            width: root.picture.width
            height: root.picture.height
            view: root.controller.imageView
        }

        // The picture outside the rectangle, dimmed: above, below, left and right of it.
        Rectangle {
            x: root.picture.x
            y: root.picture.y
            width: root.picture.width
            height: root.crop.y - root.picture.y
            color: Theme.cropShade
        }
        Rectangle {
            x: root.picture.x
            y: root.crop.y + root.crop.height
            width: root.picture.width
            height: root.picture.y + root.picture.height - y
            color: Theme.cropShade
        }
        Rectangle {
            x: root.picture.x
            y: root.crop.y
            width: root.crop.x - root.picture.x
            height: root.crop.height
            color: Theme.cropShade
        }
        Rectangle {
            x: root.crop.x + root.crop.width
            y: root.crop.y
            width: root.picture.x + root.picture.width - x
            height: root.crop.height
            color: Theme.cropShade
        }

        // The rectangle: its frame, thirds while it is being adjusted, and the drag that moves it.
        Rectangle {
            objectName: "cropRect"
            x: root.crop.x
            y: root.crop.y
            width: root.crop.width
            height: root.crop.height
            color: "transparent"
            border.color: Theme.text
            border.width: 1.5

            Repeater {
                model: 2

                Rectangle {
                    required property int index

                    x: parent.width * (index + 1) / 3
                    width: 1
                    height: parent.height
                    color: Theme.cropGridLine
                    visible: root.adjusting
                }
            }
            Repeater {
                model: 2

                Rectangle {
                    required property int index

                    y: parent.height * (index + 1) / 3
                    width: parent.width
                    height: 1
                    color: Theme.cropGridLine
                    visible: root.adjusting
                }
            }
            CropHandle {
                id: mover

                objectName: "cropMover"
                anchors.fill: parent
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTr("Crop area")
                controller: root.controller
                edges: Qt.LeftEdge | Qt.TopEdge | Qt.RightEdge | Qt.BottomEdge
            }
        }

        // The corners' grips, over the edges' (and first for Tab), then the edges' between them.
        CropHandle {
            id: topLeft

            objectName: "cropHandleTopLeft"
            Accessible.name: qsTr("Top left corner")
            z: 1
            x: root.crop.x - root.grip / 2
            y: root.crop.y - root.grip / 2
            width: root.grip
            height: root.grip
            controller: root.controller
            edges: Qt.LeftEdge | Qt.TopEdge
        }
        CropHandle {
            id: topRight

            objectName: "cropHandleTopRight"
            Accessible.name: qsTr("Top right corner")
            z: 1
            x: root.crop.x + root.crop.width - root.grip / 2
            y: root.crop.y - root.grip / 2
            width: root.grip
            height: root.grip
            controller: root.controller
            edges: Qt.RightEdge | Qt.TopEdge
        }
        CropHandle {
            id: bottomLeft

            objectName: "cropHandleBottomLeft"
            Accessible.name: qsTr("Bottom left corner")
            z: 1
            x: root.crop.x - root.grip / 2
            y: root.crop.y + root.crop.height - root.grip / 2
            width: root.grip
            height: root.grip
            controller: root.controller
            edges: Qt.LeftEdge | Qt.BottomEdge
        }
        CropHandle {
            id: bottomRight

            objectName: "cropHandleBottomRight"
            Accessible.name: qsTr("Bottom right corner")
            z: 1
            x: root.crop.x + root.crop.width - root.grip / 2
            y: root.crop.y + root.crop.height - root.grip / 2
            width: root.grip
            height: root.grip
            controller: root.controller
            edges: Qt.RightEdge | Qt.BottomEdge
        }
        CropHandle {
            id: topEdge

            objectName: "cropHandleTop"
            Accessible.name: qsTr("Top edge")
            x: root.crop.x + root.grip / 2
            y: root.crop.y - root.grip / 2
            width: Math.max(0, root.crop.width - root.grip)
            height: root.grip
            controller: root.controller
            edges: Qt.TopEdge
        }
        CropHandle {
            id: bottomEdge

            objectName: "cropHandleBottom"
            Accessible.name: qsTr("Bottom edge")
            x: root.crop.x + root.grip / 2
            y: root.crop.y + root.crop.height - root.grip / 2
            width: Math.max(0, root.crop.width - root.grip)
            height: root.grip
            controller: root.controller
            edges: Qt.BottomEdge
        }
        CropHandle {
            id: leftEdge

            objectName: "cropHandleLeft"
            Accessible.name: qsTr("Left edge")
            x: root.crop.x - root.grip / 2
            y: root.crop.y + root.grip / 2
            width: root.grip
            height: Math.max(0, root.crop.height - root.grip)
            controller: root.controller
            edges: Qt.LeftEdge
        }
        CropHandle {
            id: rightEdge

            objectName: "cropHandleRight"
            Accessible.name: qsTr("Right edge")
            x: root.crop.x + root.crop.width - root.grip / 2
            y: root.crop.y + root.grip / 2
            width: root.grip
            height: Math.max(0, root.crop.height - root.grip)
            controller: root.controller
            edges: Qt.RightEdge
        }
    }

    // The shapes: a press cuts the rectangle to one; lit (checked, for a screen reader) while
    // the rectangle has it.
    Grid {
        id: shapes

        objectName: "cropShapes"
        x: root.sideways ? root.width - width - 8 : (root.width - width) / 2
        y: root.sideways ? (bar.y - height) / 2 : bar.y - height - 2
        columns: root.sideways ? 1 : 4
        spacing: root.sideways ? 0 : 6

        Repeater {
            model: root.controller.aspectButtons

            TitleButton {
                required property ButtonModel modelData

                objectName: "cropAspect" + modelData.tag
                model: modelData
                fontSize: Theme.fontSmall
                checkable: true
                checked: modelData.selected
                onClicked: checked = Qt.binding(() => modelData.selected)
                onActivated: root.controller.aspectAction(modelData)
            }
        }
    }

    Rectangle {
        id: bar

        objectName: "cropBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: root.barHeight
        color: Theme.panel

        TextButton {
            objectName: "cropCancel"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Cancel")
            onClicked: root.controller.cancel()
        }
        Row {
            anchors.centerIn: parent

            IconButton {
                objectName: "cropTurnLeft"
                iconSource: "assets/turn_left.svg"
                text: qsTr("Turn left")
                onActivated: root.controller.turnLeft()
            }
            IconButton {
                objectName: "cropTurnRight"
                iconSource: "assets/turn_right.svg"
                text: qsTr("Turn right")
                onActivated: root.controller.turnRight()
            }
            IconButton {
                objectName: "cropReset"
                iconSource: "assets/crop_reset.svg"
                text: qsTr("Reset")
                enabled: root.controller.canReset
                onActivated: root.controller.reset()
            }
        }
        TextButton {
            objectName: "cropDone"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            prominent: true
            text: qsTr("Done")
            onClicked: root.controller.done()
        }
    }
}
