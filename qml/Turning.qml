import QtQuick
import Nocterra

// What turns with the device (an icon, a title, a panel): its rotation follows `turn` over
// Theme.turnDuration, easing in and out, about its centre. The parts that turn lie inside it.
Item {
    // Degrees, clockwise.
    property real turn: 0

    rotation: turn

    Behavior on rotation {
        NumberAnimation { duration: Theme.turnDuration; easing.type: Easing.InOutQuad }
    }
}
