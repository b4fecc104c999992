import QtQuick
import QtQuick.Controls
import Nocterra

// The shutter of one mode, bound to the controller's capture button: `iconSource` at rest,
// `activeIconSource` while `active` (recording, exposing). A press emits activated().
AbstractButton {
    id: root

    required property ButtonModel model
    required property url iconSource
    property url activeIconSource: iconSource
    property bool active: model.selected
    // The time of the capture under way, shown above the ring ("00:05"); empty: none.
    property string ringText: ""
    // What is left of a countdown or a timed exposure, 1 to 0, drawn around the ring; < 0: none.
    property real progress: -1

    signal activated()

    implicitWidth: 80
    implicitHeight: 80
    visible: !model.hidden
    enabled: model.enabled
    opacity: enabled ? 1 : 0.4
    // Reached with Tab, pressed with Space; a click leaves the keyboard focus where it was.
    focusPolicy: Qt.TabFocus
    Accessible.name: text
    // A screen reader presses it as a tap would (Controls buttons ignore its press otherwise).
    Accessible.onPressAction: if (enabled) clicked()
    // Return and Enter press it too, as Space does.
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()
    onClicked: activated()

    contentItem: Image { // qmllint disable deferred-property-id
        source: root.active ? root.activeIconSource : root.iconSource
        sourceSize { width: 160; height: 160 }
        scale: root.pressed ? 0.92 : 1
        smooth: true

        Behavior on scale {
            NumberAnimation { duration: 80 }
        }

        Canvas {
            id: progressRing

            objectName: root.objectName + ".progress"
            anchors.fill: parent
            visible: root.progress >= 0
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = 5
                ctx.strokeStyle = Theme.accent
                ctx.lineCap = "round"
                ctx.beginPath()
                const start = -Math.PI / 2
                ctx.arc(width / 2, height / 2, width / 2 - 3, start,
                        start + 2 * Math.PI * Math.max(root.progress, 0))
                ctx.stroke()
            }

            Connections {
                target: root

                function onProgressChanged() { progressRing.requestPaint() }
            }
        }
        Rectangle {
            objectName: root.objectName + ".ring"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.top
            anchors.bottomMargin: 4
            width: ringLabel.implicitWidth + 16
            height: ringLabel.implicitHeight + 6
            radius: height / 2
            color: Theme.ringLabelFill
            visible: root.ringText !== ""

            Text {
                id: ringLabel

                anchors.centerIn: parent
                text: root.ringText
                color: Theme.accent
                font.pixelSize: Theme.fontNormal
                font.bold: true
            }
        }
    }

    FocusRing {
        control: root
        cornerRadius: width / 2
    }
}
