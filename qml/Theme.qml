pragma Singleton
import QtQuick

// The interface's palette and measures, in one place: white controls over a dark picture,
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
    // Text and marks drawn on amber.
    readonly property color textOnAccent: "#000000"
    // Behind a control while it is pressed, and behind a row the keyboard has reached.
    readonly property color pressedFill: "#40ffffff"
    readonly property color focusFill: "#26ffffff"
    // A title button's ground, and while pressed; a switch's track while off; a slider's track.
    readonly property color titleButtonFill: "#33ffffff"
    readonly property color titleButtonPressedFill: "#59ffffff"
    readonly property color switchTrackOff: "#59ffffff"
    readonly property color sliderTrack: "#66ffffff"
    // Dims what lies behind a sheet or a dialog.
    readonly property color scrim: "#99000000"
    // Covers the live picture while a camera is being prepared.
    readonly property color cameraCover: "#cc000000"
    // The white flash over the picture as a photograph is taken.
    readonly property color captureFlash: "#ffffff"
    // Small dark grounds over the picture: the duration pill, the countdown, the label on the
    // shutter's ring, the sliders' captions.
    readonly property color pill: "#99000000"
    readonly property color countdownFill: "#80000000"
    readonly property color ringLabelFill: "#cc000000"
    readonly property color sliderCaptionFill: "#73000000"
    // The gallery button's frame around the last capture.
    readonly property color thumbnailFill: "#26ffffff"
    readonly property color thumbnailBorder: "#e6ffffff"
    // A notice that rises over a screen (the gallery's, the editor's).
    readonly property color notice: "#ee2c2c2e"
    // A gallery tile before its picture comes, and over it while it is selected.
    readonly property color tileGround: "#1c1c1e"
    readonly property color tileSelectedShade: "#59000000"
    // The help overlay's ground.
    readonly property color helpGround: "#f20b0b0f"
    // The crop screen: the picture outside the crop, and the thirds while a handle moves.
    readonly property color cropShade: "#a6000000"
    readonly property color cropGridLine: "#80ffffff"
    readonly property real touchTarget: 48
    readonly property real iconSize: 26
    readonly property int turnDuration: 200
    readonly property int fontSmall: 12
    readonly property int fontNormal: 15
    readonly property int fontLarge: 20
}
