import QtQuick
import QtQuick.Window as QtWindow
import QtMultimedia
import Nocterra
// The interface file "CropScreen" is shown for the controller type CropViewController.
import Nocterra as Interface

// The photo editor: the picture full screen as the controller fits it (renderFrame), under a top
// bar (back, crop, save) and the adjustment panel: the four adjustments to choose from, the
// slider of the chosen one and its reset. Upright, the panel lies along the bottom with the
// horizontal slider; on a landscape window it stands at the right edge with the vertical slider
// (the landscape slider, turned to run upwards). A save that failed says so under the bar. The
// crop screen opens over everything, and the editor's controls go while it shows.
//
// From the keyboard: Tab goes back, crop, save, the four adjustments, the slider and reset;
// Space or Return presses; the arrow keys (PageUp and PageDown, or with Shift, for ten steps)
// move the slider; Escape and Alt+Left go back as the back button does. A screen reader finds
// the adjustments as check boxes, the one chosen checked, and the slider named after it.
Item {
    id: root

    required property EditViewController controller
    readonly property bool landscape: width > height
    readonly property real barHeight: 56

    objectName: "editScreen"

    // Back, for the window's Escape and Alt+Left: the crop screen cancelled while it shows, else
    // the editor left as its back button leaves it.
    function goBack() {
        if (root.controller.cropViewController)
            root.controller.cropViewController.cancel()
        else
            root.controller.backAction()
        return true
    }
    // A key on the slider: the arrows step the adjustment, ten steps with Shift or a page key.
    function stepSlider(event) {
        const big = (event.modifiers & Qt.ShiftModifier) !== 0
        let steps = 0
        if (event.key === Qt.Key_Right || event.key === Qt.Key_Up)
            steps = big ? 10 : 1
        else if (event.key === Qt.Key_Left || event.key === Qt.Key_Down)
            steps = big ? -10 : -1
        else if (event.key === Qt.Key_PageUp)
            steps = 10
        else if (event.key === Qt.Key_PageDown)
            steps = -10
        event.accepted = steps !== 0
        if (steps !== 0)
            root.controller.stepFilter(steps)
    }

    Binding {
        target: root.controller
        property: "viewSize"
        value: Qt.size(root.width, root.height)
    }
    Binding {
        target: root.controller
        property: "renderViewSize"
        value: Qt.size(renderArea.width, renderArea.height)
    }
    Binding {
        target: root.controller
        property: "pixelRatio"
        value: QtWindow.Screen.devicePixelRatio
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // --- the picture ---
    Item {
        id: renderArea

        objectName: "editRenderView"
        anchors.fill: parent
        clip: true

        VideoOutput {
            id: picture

            objectName: "editPicture"
            x: root.controller.renderFrame.x
            y: root.controller.renderFrame.y
            width: root.controller.renderFrame.width
            height: root.controller.renderFrame.height
            fillMode: VideoOutput.Stretch
        }
    }
    Binding {
        target: root.controller.renderView2
        when: root.controller.renderView2 !== null
        property: "videoSink"
        value: picture.videoSink
    }

    // A save that failed says so under the top bar.
    Rectangle {
        objectName: "editSaveMessage"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.barHeight + 12
        width: Math.min(parent.width - 32, message.implicitWidth + 32)
        height: message.implicitHeight + 20
        radius: 8
        color: Theme.notice
        visible: root.controller.saveMessage !== ""
        z: 1
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.controller.saveMessage

        Text {
            id: message

            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 64)
            text: root.controller.saveMessage
            color: Theme.text
            font.pixelSize: Theme.fontNormal
            wrapMode: Text.WordWrap
        }
    }

    // --- top bar ---
    Rectangle {
        id: topBar

        visible: root.controller.cropViewController === null
        width: root.width
        height: root.barHeight
        color: Theme.bar

        IconButton {
            id: editBack

            objectName: "editBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconSource: "assets/back.svg"
            text: qsTr("Back without saving")
            onActivated: root.controller.backAction()
        }
        // Between the back button and the actions, centred there; a long translation on a narrow
        // phone is cut short rather than drawn under the buttons.
        Text {
            anchors.left: editBack.right
            anchors.right: editActions.left
            anchors.margins: 4
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: qsTr("Edit")
            color: Theme.text
            font.pixelSize: Theme.fontLarge
            font.bold: true
        }
        Row {
            id: editActions

            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            IconButton {
                objectName: "editCrop"
                iconSource: "assets/crop.svg"
                text: qsTr("Crop and turn")
                onActivated: root.controller.cropAction()
            }
            TextButton {
                objectName: "editSave"
                prominent: true
                text: qsTr("Save")
                onClicked: root.controller.saveAction()
            }
        }
    }

    // --- the adjustment panel ---
    Rectangle {
        id: panel

        objectName: "editPanel"
        visible: root.controller.cropViewController === null
        color: Theme.panel
        x: root.landscape ? root.width - width + root.controller.filterViewTrailingConstraint.constant : 0
        y: root.landscape ? root.barHeight : root.height - height
        width: root.landscape ? 190 : root.width
        height: root.landscape ? root.height - root.barHeight : 150

        // The adjustments: a row upright, a column on a landscape window.
        Grid {
            id: types

            columns: root.landscape ? 1 : 4
            spacing: 4
            x: 8
            y: 10

            Repeater {
                model: root.controller.buttons

                TitleButton {
                    required property ButtonModel modelData

                    objectName: "editType" + modelData.tag
                    model: modelData
                    // The chosen one checked (a screen reader reads a check box); the controller
                    // says which, whatever the press did to `checked` itself.
                    checkable: true
                    checked: modelData.selected
                    onClicked: checked = Qt.binding(() => modelData.selected)
                    // Upright, the four share the panel's width evenly, however narrow it is.
                    width: root.landscape ? implicitWidth // qmllint disable unqualified
                                          : (panel.width - 16 - 3 * types.spacing) / 4
                    fontSize: root.width < 440 && !root.landscape ? Theme.fontSmall : Theme.fontNormal // qmllint disable unqualified
                    onActivated: root.controller.filterAction(modelData) // qmllint disable unqualified
                }
            }
        }

        NightSlider {
            objectName: "editSlider"
            Accessible.name: root.controller.filterTitle
            Keys.onPressed: event => root.stepSlider(event)
            Accessible.onIncreaseAction: root.controller.stepFilter(1)
            Accessible.onDecreaseAction: root.controller.stepFilter(-1)
            visible: !root.landscape
            model: root.controller.filterSlider
            anchors.left: parent.left
            anchors.right: reset.left
            anchors.leftMargin: 16
            anchors.verticalCenter: reset.verticalCenter
            onMoved: {
                root.controller.filterSlider.value = value
                root.controller.filterSliderValueChanged(root.controller.filterSlider)
            }
        }
        NightSlider {
            objectName: "editSliderL"
            Accessible.name: root.controller.filterTitle
            Keys.onPressed: event => root.stepSlider(event)
            Accessible.onIncreaseAction: root.controller.stepFilter(1)
            Accessible.onDecreaseAction: root.controller.stepFilter(-1)
            visible: root.landscape
            model: root.controller.filterSliderL
            orientation: Qt.Vertical
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.top: parent.top
            anchors.topMargin: 12
            anchors.bottom: reset.top
            anchors.bottomMargin: 8
            onMoved: {
                root.controller.filterSliderL.value = value
                root.controller.filterSliderValueChanged(root.controller.filterSliderL)
            }
        }
        IconButton {
            id: reset

            objectName: "editReset"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.bottom: parent.bottom
            anchors.bottomMargin: root.landscape ? 12 : 24
            iconSource: "assets/refresh.svg"
            text: qsTr("Reset this adjustment")
            onActivated: root.controller.resetAction()
        }
    }

    Loader {
        objectName: "editCropLoader"
        // The editor takes the keyboard back as the crop screen goes.
        onActiveChanged: {
            if (!active)
                root.forceActiveFocus()
        }
        anchors.fill: parent
        active: root.controller.cropViewController !== null
        sourceComponent: Interface.CropScreen {
            controller: root.controller.cropViewController // qmllint disable unqualified
        }
    }
}
