import QtQuick
import QtQuick.Controls as Controls
import Nocterra

// A slider bound to a controller's Slider: its range and value come from the model (the
// controller moves it), a user's move emits moved() with the new value. The track is a
// CustomSlider's trackHeight thick, else 3; the thumb is the "amp_slider_thumb" image.
Controls.Slider {
    id: root

    required property SliderModel model
    readonly property real trackHeight: (model as CustomSlider)?.trackHeight ?? 3

    from: model.minimumValue
    to: model.maximumValue
    value: model.value
    visible: !model.hidden
    // Reached with Tab, pressed with Space; a click leaves the keyboard focus where it was.
    focusPolicy: Qt.TabFocus
    implicitWidth: orientation === Qt.Horizontal ? 200 : Theme.touchTarget
    implicitHeight: orientation === Qt.Horizontal ? Theme.touchTarget : 200

    background: Item {
        Rectangle {
            readonly property bool horizontal: root.orientation === Qt.Horizontal

            x: horizontal ? root.leftPadding : root.leftPadding + (root.availableWidth - width) / 2
            y: horizontal ? root.topPadding + (root.availableHeight - height) / 2 : root.topPadding
            width: horizontal ? root.availableWidth : root.trackHeight
            height: horizontal ? root.trackHeight : root.availableHeight
            radius: root.trackHeight / 2
            color: Theme.sliderTrack

            Rectangle {
                x: 0
                y: parent.horizontal ? 0 : parent.height - height
                width: parent.horizontal ? root.visualPosition * parent.width : parent.width
                height: parent.horizontal ? parent.height : (1 - root.visualPosition) * parent.height
                radius: parent.radius
                color: Theme.accent
            }
        }
    }
    handle: Image {
        x: root.orientation === Qt.Horizontal ? root.leftPadding + root.visualPosition * (root.availableWidth - width)
                                              : root.leftPadding + (root.availableWidth - width) / 2
        y: root.orientation === Qt.Horizontal ? root.topPadding + (root.availableHeight - height) / 2
                                              : root.topPadding + root.visualPosition * (root.availableHeight - height)
        width: 26
        height: 26
        source: "assets/amp_slider_thumb.svg"
        sourceSize { width: 52; height: 52 }
        scale: root.pressed ? 1.15 : 1
    }

    FocusRing {
        control: root
        cornerRadius: 6
    }
}
