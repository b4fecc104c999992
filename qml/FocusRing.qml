import QtQuick
import QtQuick.Templates as T
import Nocterra

// The ring drawn around a control that the keyboard has reached (Tab, Shift+Tab): amber, a
// little outside the control so that it shows over any picture. A mouse or finger press never
// shows it; `control` is the Controls item whose visualFocus it follows.
Rectangle {
    required property T.Control control
    // Round controls pass half their size; bars and rows keep the small corner.
    property real cornerRadius: 6

    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: control.visualFocus
    z: 100

    // A control that hides while the keyboard is on it lets go (just after, so that its own
    // handlers see where the keyboard was): the keys go to the screen again, as an invisible
    // control would still take Space.
    Connections {
        target: control

        function onVisibleChanged() {
            Qt.callLater(() => {
                if (!control.visible && control.activeFocus)
                    control.focus = false
            })
        }
    }
}
