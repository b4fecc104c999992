import QtQuick
import QtQuick.Controls
import QtQuick.Window as QtWindow
import Nocterra

// The app's window: at the scene's opening size on a desktop (phone-shaped, or as the user left
// it), full screen on a phone; the navigation stack's screens in a StackView; the app's dialogs on
// top. The navigator alone decides what is shown: this file follows its signals, animates, and
// reports the end of each transition.
ApplicationWindow {
    id: window

    required property SceneDelegate scene
    readonly property NavigationController navigator: scene.navigator
    // Items made for screens the navigator put below the top before their push arrived.
    property var waitingBelow: []
    // Items popped whose transition still runs; destroyed when it ends.
    property var leaving: []

    // An item showing `screen` with the interface file `file`; owned by this window.
    function itemFor(screen, file) {
        const component = Qt.createComponent(file)
        if (component.status !== Component.Ready) {
            console.error("cannot load screen interface " + file + ": " + component.errorString())
            return null
        }
        const item = component.createObject(stack, { controller: screen })
        if (!item)
            console.error("cannot create screen interface " + file)
        return item
    }
    function showPushed(screen, file, animated) {
        const item = itemFor(screen, file)
        const items = waitingBelow.concat(item ? [item] : [])
        waitingBelow = []
        if (items.length > 0)
            stack.push(items, animated ? StackView.PushTransition : StackView.Immediate)
    }
    function showPopped(animated) {
        if (stack.depth < 2)
            return
        const item = stack.pop(animated ? StackView.PopTransition : StackView.Immediate)
        if (item)
            leaving.push(item)
        if (!stack.busy)
            destroyLeaving()
    }
    // `screen` now lies at `index` from the bottom, below the top screen.
    function showInserted(screen, file, index) {
        const item = itemFor(screen, file)
        if (!item)
            return
        if (index >= stack.depth) {
            // Its screen's push is under way: it goes in with it.
            waitingBelow.push(item)
            return
        }
        // Qt 6.4's StackView cannot insert: the items above `index` come off and go back on,
        // at once (they belong to this window, so the stack does not destroy them).
        const above = []
        for (let i = index; i < stack.depth; ++i)
            above.push(stack.get(i, StackView.ForceLoad))
        stack.pop(stack.get(index - 1), StackView.Immediate)
        stack.push([item].concat(above), StackView.Immediate)
    }
    // Every screen's item fills the stack. The stack stops sizing an item it resized before it
    // first showed it (an item pushed below the top, then resized there): the gallery would keep
    // the size of a turn made while the preview was over it.
    function fitScreens() {
        for (let i = 0; i < stack.depth; ++i) {
            const item = stack.get(i, StackView.DontLoad)
            if (item) {
                item.width = stack.width
                item.height = stack.height
            }
        }
    }
    function destroyLeaving() {
        for (const item of leaving)
            item.destroy()
        leaving = []
    }

    minimumWidth: scene.fullScreen ? 0 : scene.minimumSide
    minimumHeight: scene.fullScreen ? 0 : scene.minimumSide
    visibility: scene.fullScreen ? QtWindow.Window.FullScreen : QtWindow.Window.Windowed
    visible: true
    title: qsTr("Nocterra")
    color: Theme.background
    Component.onCompleted: {
        // The first size only: the user may resize the window freely afterwards.
        width = scene.openingSize.width
        height = scene.openingSize.height
        for (let i = 0; i < navigator.depth; ++i)
            showPushed(navigator.screenAt(i), navigator.interfaceFile(navigator.screenAt(i)), false)
        navigator.interfaceAttached = true
    }
    Component.onDestruction: navigator.interfaceAttached = false

    StackView {
        id: stack

        objectName: "stack"
        anchors.fill: parent
        // A focus scope: the keys reach a screen that takes them (the preview's Left and Right)
        // only while the stack itself has the focus.
        focus: true
        onWidthChanged: window.fitScreens()
        onHeightChanged: window.fitScreens()
        onBusyChanged: {
            if (busy)
                return
            window.destroyLeaving()
            window.navigator.transitionFinished()
        }
    }

    MessageDialog {
        presenter: window.scene.dialogs
    }

    Connections {
        target: window.navigator

        function onPushed(screen, file, animated) {
            window.showPushed(screen, file, animated)
        }
        function onPopped(animated) {
            window.showPopped(animated)
        }
        function onInserted(screen, file, index) {
            window.showInserted(screen, file, index)
        }
    }

    // The settings, as the camera screen's gear opens them: not while the gear is disabled (a
    // capture is under way).
    Shortcut {
        sequences: ["Ctrl+,"]
        enabled: {
            const camera = window.navigator.depth > 0 ? window.navigator.screenAt(0) : null
            return !camera || !camera.settingsButton || camera.settingsButton.enabled
        }
        onActivated: window.scene.openSettings()
    }
    // Turning the "device" on a desktop, which has no orientation sensor.
    Shortcut {
        sequences: ["[", "Ctrl+Left"]
        onActivated: window.scene.turnDevice(-1)
    }
    Shortcut {
        sequences: ["]", "Ctrl+Right"]
        onActivated: window.scene.turnDevice(1)
    }
}
