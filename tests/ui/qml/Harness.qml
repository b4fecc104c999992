// A small window for the window driver's own tests: a button that turns from dark grey to white
// when pressed (by mouse or finger), a dial turned by a property over 200 ms, a strip that counts
// horizontal drags across it, a key counter, buttons made by a repeater, and a video output.
pragma ComponentBehavior: Bound
import QtQuick
import QtMultimedia

Window {
    id: root

    property int clicks: 0
    property int swipes: 0 // + one per drag to the right, − one per drag to the left
    property int spaces: 0
    property real dialAngle: 0
    property string lastRepeated: ""

    width: 360
    height: 640
    color: "black"

    Rectangle {
        id: button

        objectName: "harnessButton"
        x: 20
        y: 20
        width: 120
        height: 60
        color: root.clicks % 2 ? "white" : "#202020"

        TapHandler {
            onTapped: root.clicks += 1
        }
    }

    Rectangle {
        objectName: "hiddenButton"
        x: 160
        y: 20
        width: 60
        height: 60
        visible: false
    }

    Rectangle {
        objectName: "offWindowButton"
        x: 400
        y: 20
        width: 60
        height: 60
    }

    Rectangle {
        objectName: "dial"
        x: 20
        y: 100
        width: 120
        height: 40
        color: "red"
        rotation: root.dialAngle

        Behavior on rotation {
            NumberAnimation { duration: 200 }
        }
    }

    VideoOutput {
        objectName: "videoOutput"
        x: 200
        y: 100
        width: 120
        height: 90
        fillMode: VideoOutput.Stretch
    }

    Rectangle {
        objectName: "swipeStrip"
        x: 0
        y: 200
        width: root.width
        height: 60
        color: "#303030"

        DragHandler {
            property real lastDx: 0 // the drag's last horizontal distance

            target: null
            yAxis.enabled: false
            onTranslationChanged: lastDx = translation.x
            onActiveChanged: {
                if (!active && Math.abs(lastDx) > 40)
                    root.swipes += lastDx > 0 ? 1 : -1
            }
        }
    }

    Row {
        y: 300
        spacing: 10

        Repeater {
            model: ["one", "two", "three"]

            Rectangle {
                id: repeated

                required property string modelData

                objectName: "repeated_" + modelData
                width: 60
                height: 60
                color: "blue"

                MouseArea {
                    anchors.fill: parent
                    onClicked: root.lastRepeated = repeated.modelData
                }
            }
        }
    }

    Item {
        focus: true
        Keys.onSpacePressed: root.spaces += 1
    }
}
