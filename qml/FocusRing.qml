import QtQuick
import QtQuick.Templates as T
import Nocterra

// The ring drawn around a control that the keyboard has reached (Tab, Shift+Tab): amber, a
// little outside the control so that it shows over any picture. A mouse or finger press never
// shows it; `control` is the item it rings: a Controls item's visualFocus shows it, an item of
// another kind sets `shown` itself.
Rectangle {
    id: ring

    required property Item control
    property bool shown: (ring.control as T.Control)?.visualFocus ?? false
    // Round controls pass half their size; bars and rows keep the small corner.
    property real cornerRadius: 6

    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: ring.shown
    z: 100

    // A control that hides while the keyboard is on it lets go (just after, so that its own
    // handlers see where the keyboard was): the keys go to the screen again, as an invisible
    // control would still take Space.
    Connections {
        target: ring.control

        function onVisibleChanged() {
            Qt.callLater(() => { // qmllint disable
                if (!ring.control.visible && ring.control.activeFocus)
                    ring.control.focus = false
            })
        }
    }
}
