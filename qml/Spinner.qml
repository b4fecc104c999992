import QtQuick

// A light spinner that says "loading": a turning arc, drawn by the render thread's animator so
// that hundreds of them (a grid of tiles scrolling) cost the GUI thread nothing per frame.
Image {
    id: root

    property bool running: false

    visible: running
    width: 28
    height: 28
    sourceSize { width: 56; height: 56 }
    source: "assets/spinner.svg"
    opacity: 0.8

    RotationAnimator on rotation {
        running: root.running && root.visible
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
    }
}
