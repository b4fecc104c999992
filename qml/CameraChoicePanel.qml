pragma ComponentBehavior: Bound
import QtQuick
import Nocterra

// The panel of choices below the top controls: the sensitivity presets, the self-timer's or the
// exposure's durations. One row at a time, the one of the controller's open panel.
Rectangle {
    id: root

    required property CameraViewController controller
    // The controls' turn in degrees (the controller's transform).
    required property real turn

    objectName: "navBottomView"
    height: 60
    visible: root.controller.openPanel !== CameraViewController.NoPanel
    color: Theme.panel

    Row {
        objectName: "nightModeStackView"
        anchors.centerIn: parent
        spacing: 10
        visible: root.controller.openPanel === CameraViewController.Presets

        Repeater {
            model: root.controller.nightModeButtons

            delegate: TitleButton {
                required property var modelData

                objectName: "nightModeButton" + modelData.tag
                model: modelData
                fontSize: 13
                turn: root.turn
                onActivated: root.controller.nightModeTypeAction(modelData)
            }
        }
    }
    Row {
        objectName: "timerStackView"
        anchors.centerIn: parent
        spacing: 10
        visible: root.controller.openPanel === CameraViewController.SelfTimer

        Repeater {
            model: root.controller.timerDurButtons

            delegate: TitleButton {
                required property var modelData

                objectName: "timerDurButton" + modelData.tag
                width: Math.max(Theme.touchTarget, root.controller.expTimerStackWidthConstraint.constant)
                model: modelData
                fontSize: root.controller.timerDurFontSize
                turn: root.turn
                onActivated: root.controller.timerDurAction(modelData)
            }
        }
    }
    Flickable {
        objectName: "expTimerScrollView"
        anchors.verticalCenter: parent.verticalCenter
        x: Math.max(0, (parent.width - width) / 2)
        width: Math.min(parent.width, contentWidth)
        height: Theme.touchTarget
        contentWidth: expTimerRow.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        visible: root.controller.openPanel === CameraViewController.ExposureTime

        Row {
            id: expTimerRow

            Repeater {
                model: root.controller.expTimerButtons

                delegate: TitleButton {
                    required property var modelData

                    objectName: "expTimerDurButton" + modelData.tag
                    // The stack's width, narrowed so that every duration fits on the screen
                    // where a touch target allows.
                    width: Math.max(Theme.touchTarget,
                                    Math.min(root.controller.expTimerStackWidthConstraint.constant,
                                             root.width / root.controller.expTimerButtons.length))
                    model: modelData
                    fontSize: root.controller.timerDurFontSize
                    turn: root.turn
                    onActivated: root.controller.expTimerDurAction(modelData)
                }
            }
        }
    }
}
