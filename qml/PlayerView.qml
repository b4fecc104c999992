import QtQuick
import QtQuick.Controls as Controls
import QtMultimedia
import Nocterra

// The player of a kept video, over the screen that holds it: black, the whole window, the video
// fitted inside. A close button sits at the top left; the bar at the bottom has play/pause, the
// time played, the position (dragging it seeks) and the video's length. A tap on the video shows
// or hides them. It follows its controller: it fades in while presented and reports the end of
// that opening, plays while `playing`, and reports the end of the video and playback errors.
// While shown it takes every press, wheel turn and key, so nothing reaches the screen below.
//
// From the keyboard: Space plays or pauses, Left and Right move playback back and forth a few
// seconds, Escape or Alt+Left closes; Tab reaches play/pause, the position and close.
Item {
    id: root

    required property PlayerViewController player
    // The video's length in milliseconds: Qt's figure falls short of a fragmented file's.
    readonly property real length: Math.max(player.duration, media.duration) // qmllint disable type
    // Fully faded in: nothing below shows.
    readonly property bool covering: opacity === 1

    // The next playback starts from the beginning (set as the player closes).
    property bool rewindOnPlay: false

    // Plays or pauses the media player as the controller wants; a video at its end, or one whose
    // player was closed, starts over. GStreamer changes state on the GUI thread (a pause or a seek
    // holds it some 300 ms), so a closing player is only muted at once and paused once it has
    // faded out, and its seek back waits for the next playback.
    function followPlaying() {
        if (player.playing) {
            pauseAfterClosing.stop()
            if ((rewindOnPlay && media.position > 0) || media.mediaStatus === MediaPlayer.EndOfMedia) // qmllint disable type
                media.setPosition(0)
            rewindOnPlay = false
            if (sound.item)
                sound.item.muted = false
            media.play()
        } else if (media.playbackState === MediaPlayer.PlayingState) {
            if (player.presented) {
                media.pause()
            } else {
                if (sound.item)
                    sound.item.muted = true
                pauseAfterClosing.restart()
            }
        }
    }

    objectName: "playerView"
    anchors.fill: parent
    visible: opacity > 0
    opacity: 0
    focus: player.presented
    Keys.onSpacePressed: player.togglePlay()
    Keys.onEscapePressed: player.close()
    Keys.onBackPressed: player.close()
    Keys.onLeftPressed: event => {
        if (event.modifiers & Qt.AltModifier)
            root.player.close()
        else
            root.player.seekBy(-1)
    }
    Keys.onRightPressed: root.player.seekBy(1)
    // Every other key stops here too (Delete must not delete the page below), but Tab moves on.
    Keys.onPressed: event => {
        event.accepted = event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab
    }
    Component.onCompleted: {
        // Made while its controller is presented: there is no opening to wait for.
        if (player.presented)
            player.presentationFinished()
    }

    Connections {
        target: root.player

        function onPlayingChanged() {
            root.followPlaying()
        }
        function onPresentedChanged() {
            if (root.player.presented)
                root.forceActiveFocus()
            else
                root.rewindOnPlay = true
        }
        function onSeekRequested(milliseconds) {
            media.setPosition(milliseconds)
        }
    }
    Binding {
        target: root.player
        property: "position"
        value: media.position // qmllint disable type
    }

    MediaPlayer {
        id: media

        objectName: "playerMedia"
        source: root.player.source
        videoOutput: video
        // Only for a file with sound: Qt 6.4 can stall on a silent file with an audio output, or
        // without a sound server.
        audioOutput: sound.item as AudioOutput
        onMediaStatusChanged: {
            if (mediaStatus === MediaPlayer.EndOfMedia && root.player.playing)
                root.player.playedToEnd()
        }
        onErrorOccurred: (error, errorString) => root.player.playbackFailed(errorString)
    }
    Timer {
        id: pauseAfterClosing

        interval: 250
        onTriggered: {
            if (!root.player.playing && media.playbackState === MediaPlayer.PlayingState)
                media.pause()
        }
    }
    Loader {
        id: sound

        active: root.player.hasSound
        sourceComponent: AudioOutput {}
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // The video; a tap shows or hides the controls. Presses anywhere stop here.
    MouseArea {
        anchors.fill: parent
        onClicked: root.player.toggleControls()
        onWheel: wheel => wheel.accepted = true

        VideoOutput {
            id: video

            objectName: "playerVideo"
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectFit
        }
    }

    Text {
        objectName: "playerMessage"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        visible: text !== ""
        text: root.player.message
        color: Theme.text
        font.pixelSize: Theme.fontNormal
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }

    Rectangle {
        anchors.centerIn: close
        width: Theme.touchTarget - 4
        height: Theme.touchTarget - 4
        radius: width / 2
        color: Theme.bar
        visible: close.visible
    }
    IconButton {
        id: close

        objectName: "playerClose"
        x: 8
        y: 8
        shown: !root.player.controlsHidden
        iconSource: "assets/close.svg"
        text: qsTr("Close")
        onActivated: root.player.close()
    }

    Rectangle {
        objectName: "playerBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Theme.touchTarget + 16
        color: Theme.bar
        visible: !root.player.controlsHidden

        // Presses between the controls stay on the bar.
        MouseArea {
            anchors.fill: parent
        }

        IconButton {
            id: playPause

            objectName: "playerPlayPause"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconSource: root.player.playing ? "assets/pause.svg" : "assets/play.svg"
            text: root.player.playing ? qsTr("Pause") : qsTr("Play")
            onActivated: root.player.togglePlay()
        }
        Text {
            id: elapsed

            anchors.left: playPause.right
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            horizontalAlignment: Text.AlignHCenter
            text: root.player.clockText(position.pressed ? position.value * 1000 : media.position) // qmllint disable type
            color: Theme.text
            font.pixelSize: Theme.fontSmall
        }
        // In seconds, so that a screen reader reads its value as a time; its description says
        // it in minutes and seconds. Left and Right on it move by the player's step.
        Controls.Slider {
            id: position

            objectName: "playerPosition"
            anchors.left: elapsed.right
            anchors.right: total.left
            anchors.verticalCenter: parent.verticalCenter
            height: Theme.touchTarget
            from: 0
            to: Math.max(root.length, 1) / 1000
            stepSize: root.player.seekStep / 1000 // qmllint disable type
            enabled: media.seekable
            focusPolicy: Qt.TabFocus
            Accessible.name: qsTr("Position")
            Accessible.description: root.player.positionText
            onMoved: media.setPosition(value * 1000)

            // Follows playback except while a finger holds it.
            Binding on value {
                when: !position.pressed
                value: media.position / 1000 // qmllint disable type
                restoreMode: Binding.RestoreNone
            }

            FocusRing {
                control: position
            }
        }
        Text {
            id: total

            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            horizontalAlignment: Text.AlignHCenter
            text: root.player.clockText(root.length)
            color: Theme.text
            font.pixelSize: Theme.fontSmall
        }
    }

    states: State {
        name: "presented"
        when: root.player.presented

        PropertyChanges {
            target: root
            opacity: 1
        }
    }
    transitions: [
        Transition {
            to: "presented"

            SequentialAnimation {
                NumberAnimation {
                    property: "opacity"
                    duration: 200
                    easing.type: Easing.OutQuad
                }
                // Not reached when a dismissal interrupts the opening.
                ScriptAction {
                    script: root.player.presentationFinished()
                }
            }
        },
        Transition {
            from: "presented"

            NumberAnimation {
                property: "opacity"
                duration: 150
                easing.type: Easing.InQuad
            }
        }
    ]
}
