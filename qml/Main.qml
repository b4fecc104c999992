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
    // The top screen's item, untyped: what it offers (goBack(), controller) differs by screen.
    readonly property var topScreen: stack.currentItem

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
        hideAllButLast(items)
        // A push without a transition ends here (onBusyChanged does not come).
        if (!stack.busy && navigator.interfaceAttached)
            focusTop()
    }
    // The stack shows only its top: items pushed with it below it stay hidden (else their
    // controls would take Tab and show to a screen reader behind the top), until a pop shows them.
    function hideAllButLast(items) {
        for (let i = 0; i < items.length - 1; ++i)
            items[i].visible = false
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
        hideAllButLast([item].concat(above))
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
    // Going back, the one way for the whole window: Escape, the Back key and Alt+Left (and the
    // dialog's own Escape while it is open). The contract with the screens' interface files:
    //  - A key a screen's items take themselves (Keys.onEscapePressed on a focused item, such as
    //    the player closing) never reaches this: Escape and Back come here only when no item
    //    inside the stack accepted them. Alt+Left always comes here (a shortcut), so a screen
    //    that shows something of its own to close must also say so through goBack().
    //  - The top screen's item may offer `function goBack(): bool`. It is asked first; it closes
    //    what it shows over itself (a sheet, the player, the crop screen, selection mode) or
    //    leaves through its controller, and returns true when it did something; false hands the
    //    step back to the window.
    //  - Otherwise the window calls the top screen's controller's backAction(), the same action
    //    as the screen's own back button, so each screen leaves as it does when tapped (the
    //    editor's reload flag, for one). The root screen is never left.
    // Nothing happens while a screen's transition runs.
    function goBack() {
        if (stack.busy)
            return
        const top = window.topScreen
        if (top && typeof top.goBack === "function" && top.goBack())
            return
        const controller = top ? top.controller : null
        if (stack.depth > 1 && controller && typeof controller.backAction === "function")
            controller.backAction()
    }
    // Presses the control that has the keyboard focus (a button, a switch, a choice) as a click
    // would; `event` stays unaccepted when there is none.
    function pressFocused(event) {
        const item = window.activeFocusItem
        event.accepted = item instanceof AbstractButton && item.enabled
        if (event.accepted)
            item.clicked()
    }
    // The keyboard goes to the top screen once it shows, unless it is in there already: Tab
    // starts from its first control, its keys (a pager's arrows) work at once.
    function focusTop() {
        const top = stack.currentItem
        for (let item = window.activeFocusItem; item; item = item.parent) {
            if (item === top)
                return
        }
        if (top)
            top.forceActiveFocus()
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
    // The keyboard's focus never gets lost: when the item that had it goes (a closed crop
    // screen, a popped screen's button), the stack takes it, so Tab and Escape still work.
    onActiveFocusItemChanged: {
        if (!activeFocusItem || activeFocusItem === contentItem)
            Qt.callLater(() => { // qmllint disable
                if (!window.activeFocusItem || window.activeFocusItem === window.contentItem)
                    stack.forceActiveFocus()
            })
    }

    StackView {
        id: stack

        objectName: "stack"
        anchors.fill: parent
        // A focus scope: the keys reach a screen that takes them (the preview's Left and Right)
        // only while the stack itself has the focus.
        focus: true
        // Escape and Back that no item of the screen took: back (window.goBack()).
        Keys.onEscapePressed: window.goBack()
        Keys.onBackPressed: window.goBack()
        // Return and Enter press the button the keyboard has reached, as Space does (the
        // controls take only Space themselves); a screen that takes them first keeps them.
        Keys.onReturnPressed: event => window.pressFocused(event)
        Keys.onEnterPressed: event => window.pressFocused(event)
        onWidthChanged: window.fitScreens()
        onHeightChanged: window.fitScreens()
        onBusyChanged: {
            if (busy)
                return
            window.destroyLeaving()
            window.focusTop()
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

    // Alt+Left goes back from anywhere in the window but the dialog (which takes it itself).
    Shortcut {
        sequences: ["Alt+Left"]
        onActivated: window.goBack()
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
