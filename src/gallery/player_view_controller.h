#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <string>

// The modal full-screen player of a kept video, shown over the preview screen and reused for
// every playback there. The interface file (PlayerView.qml) plays `source` with Qt Multimedia:
// it opens while `presented`, plays or pauses to follow `playing`, and reports back when its
// opening transition has finished, when the video played to its end and when playback failed.
//
// The preview plays an item with
//   player.setItem(path);
//   player.present([&] { player.play(); }); // playback starts once the player is shown
// and dismisses the player on didPlayToEnd().
//
// Main thread only.
class PlayerViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the gallery's screens")
    // Whether the player is shown (or opening); false: hidden, nothing plays.
    Q_PROPERTY(bool presented READ isPresented NOTIFY presentedChanged)
    // The video file, a file: URL; empty before the first setItem().
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    // Whether the file has a sound track: the interface attaches an audio output only then (Qt
    // 6.4 can stall on a silent file with one attached, or without a sound server).
    Q_PROPERTY(bool hasSound READ hasSound NOTIFY hasSoundChanged)
    // The video's length in milliseconds as FFmpeg reads it from the file; 0 when unknown. Qt's
    // GStreamer back end reports a fragmented file (as we write them) shorter by its last
    // fragment, so the bar takes the longer of the two.
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    // Whether playback is wanted: the interface plays while true and pauses while false.
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    // Whether the bar and the close button are hidden (a tap on the video toggles them).
    Q_PROPERTY(bool controlsHidden READ controlsHidden NOTIFY controlsHiddenChanged)
    // One line over the picture saying why the video cannot be played; empty while none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // Where playback is, in milliseconds, as the interface's media player reports it; after
    // seekBy(), where it was asked to go until the media player reports that place (reports
    // from before the seek are dropped, so that Right held down moves on step by step).
    Q_PROPERTY(qint64 position READ position WRITE setPosition NOTIFY positionChanged)
    // The position and the length as a screen reader says them: "0:03 of 0:12".
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    // kSeekStep, for the interface.
    Q_PROPERTY(qint64 seekStep READ seekStep CONSTANT)

public:
    // How far Left and Right move playback, in milliseconds.
    static constexpr qint64 kSeekStep = 5000;

    explicit PlayerViewController(QObject *parent = nullptr);
    ~PlayerViewController() override;

    bool isPresented() const { return presentation_ != Presentation::Hidden; }
    const QUrl &source() const { return source_; }
    bool hasSound() const { return hasSound_; }
    qint64 duration() const { return duration_; }
    bool isPlaying() const { return playing_; }
    bool controlsHidden() const { return controlsHidden_; }
    const QString &message() const { return message_; }
    qint64 seekStep() const { return kSeekStep; }
    qint64 position() const { return position_; }
    void setPosition(qint64 milliseconds);
    QString positionText() const;

    // Makes the video file at `path` the one to play, paused at its start, and reads from its
    // header whether it has sound and how long it is (a few milliseconds on this thread for a
    // kept video; some 30 ms for half an hour). A file that cannot be read is not played: the
    // message says so.
    void setItem(const std::string &path);

    // Shows the player with its controls. `completion` runs once the interface reports that the
    // opening transition has finished (presentationFinished()); when the player is presented
    // again before that, only the newest completion runs. A player that is already fully shown
    // runs `completion` at once. A dismissal first drops the completion.
    void present(std::function<void()> completion = {});
    // Hides the player and stops wanting playback.
    void dismiss();

    // Wants playback (clearing a failure's message), or a pause. Nothing for an unreadable file.
    void play();
    void pause();

    // --- the interface's actions and reports ---
    // The play/pause button.
    Q_INVOKABLE void togglePlay();
    // A tap on the video: shows or hides the bar and the close button.
    Q_INVOKABLE void toggleControls();
    // The close button: dismisses the player.
    Q_INVOKABLE void close();
    // Left (-1) and Right (+1): playback moves by `steps` × kSeekStep from the position, within
    // the video (seekRequested() asks the interface to go there). Nothing while hidden.
    Q_INVOKABLE void seekBy(int steps);
    // The opening transition has finished: the presentation's completion runs.
    Q_INVOKABLE void presentationFinished();
    // Playback reached the end of the video: playback stops being wanted, didPlayToEnd() follows.
    Q_INVOKABLE void playedToEnd();
    // The media player gave up on the video with `reason`: the message says so, playback stops.
    Q_INVOKABLE void playbackFailed(const QString &reason);

    // Clock text of a position or duration in milliseconds, "MM:SS".
    Q_INVOKABLE QString clockText(qint64 milliseconds) const;

signals:
    void presentedChanged();
    void sourceChanged();
    void hasSoundChanged();
    void durationChanged();
    void playingChanged();
    void controlsHiddenChanged();
    void messageChanged();
    // The video played to its end.
    void didPlayToEnd();
    // The interface's media player is to go to `milliseconds` into the video.
    void seekRequested(qint64 milliseconds);
    void positionChanged();

private:
    enum class Presentation { Hidden, Opening, Shown };

    void setPresentation(Presentation presentation);
    void setPlaying(bool playing);
    void setControlsHidden(bool hidden);
    void setMessage(const QString &message);

    Presentation presentation_ = Presentation::Hidden;
    std::function<void()> completion_; // of the presentation that is opening
    QUrl source_;
    bool hasSound_ = false;
    bool playable_ = true; // the file could be read
    qint64 duration_ = 0;
    bool playing_ = false;
    bool controlsHidden_ = false;
    QString message_;
    qint64 position_ = 0;
    std::optional<qint64> seeking_; // where seekBy() asked to go, until the player is there
};
