pragma Singleton
import QtQuick

// The camera screen's palette and measures, in one place: white controls over a dark picture,
// amber for what is on, red for recording; every touch target at least 48 logical pixels.
QtObject {
    readonly property color background: "#000000"
    readonly property color bar: "#b3000000"
    readonly property color panel: "#d9141416"
    // Opaque ground of sheets that rise from the bottom edge.
    readonly property color sheet: "#141416"
    readonly property color text: "#ffffff"
    readonly property color dimText: "#b3ffffff"
    readonly property color accent: "#ffc94a"
    readonly property color recording: "#e53935"
    readonly property color selectedFill: "#33ffc94a"
    // The thirds grid over the live picture: thin and see-through.
    readonly property color gridLine: "#73ffffff"
    // The ring around the control the keyboard has reached.
    readonly property color focusRing: "#ffc94a"
    readonly property real touchTarget: 48
    readonly property real iconSize: 26
    readonly property int turnDuration: 200
    readonly property int fontSmall: 12
    readonly property int fontNormal: 15
    readonly property int fontLarge: 20
}
