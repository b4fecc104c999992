/*
 * Holds the state of the video player that the interface follows through signals, and takes in the
 * interface's reports. present() goes from Hidden to Opening, presentationFinished() on to Shown,
 * where the waiting completion runs, and dismiss() back to Hidden from either. Playback is a wish
 * kept in playing_, apart from the presentation. The private setters signal real changes only, so
 * repeated calls are harmless to listeners.
 */
#include "gallery/player_view_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gallery/item_title.h"
#include "media/utiles.h"
#include "mediaio/media_probe.h"

PlayerViewController::PlayerViewController(QObject *parent) : QObject(parent)
{
}

PlayerViewController::~PlayerViewController() = default;

void PlayerViewController::setItem(const std::string &path)
{
    setPlaying(false);
    setMessage(QString());
    // Must come before setPosition(0): with a seek to 20000 pending, the 0 would be taken for an
    // outdated report and dropped.
    seeking_.reset();
    setPosition(0);
    const MediaFacts facts = probeMedia(path);
    playable_ = facts.readable;
    // The sound first: the interface attaches its audio output before it loads the file.
    if (hasSound_ != facts.hasAudioStream) {
        hasSound_ = facts.hasAudioStream;
        emit hasSoundChanged();
    }
    // Rounded to the nearest millisecond: 12.3456 seconds become 12346.
    const auto duration = qint64(std::llround(facts.durationSeconds * 1000.0));
    if (duration_ != duration) {
        duration_ = duration;
        emit durationChanged();
    }
    const QUrl source = QUrl::fromLocalFile(QString::fromStdString(path));
    if (source_ != source) {
        source_ = source;
        emit sourceChanged();
    }
    // Said at once, instead of a black screen the media player would give up on later.
    if (!playable_)
        setMessage(tr("This video cannot be played: its file cannot be read."));
}

void PlayerViewController::present(std::function<void()> completion)
{
    setControlsHidden(false);
    // No transition will be reported for a player already shown, so a stored completion would
    // never run.
    if (presentation_ == Presentation::Shown) {
        if (completion)
            completion();
        return;
    }
    // Replaces a completion still waiting. If the player is already opening, the next call changes
    // nothing and the running transition serves the new completion.
    completion_ = std::move(completion);
    setPresentation(Presentation::Opening);
}

void PlayerViewController::dismiss()
{
    completion_ = nullptr;
    seeking_.reset();
    // Hidden first: the interface then knows that playback stops because the player closes (it
    // mutes at once and pauses once faded out) rather than for a pause in view.
    setPresentation(Presentation::Hidden);
    setPlaying(false);
}

void PlayerViewController::play()
{
    if (!playable_)
        return;
    // Clears the text of an earlier failure, so that a retry starts without it. For an unreadable
    // file the return above leaves the message standing.
    setMessage(QString());
    setPlaying(true);
}

void PlayerViewController::pause()
{
    setPlaying(false);
}

void PlayerViewController::togglePlay()
{
    if (playing_)
        pause();
    else
        play();
}

void PlayerViewController::toggleControls()
{
    setControlsHidden(!controlsHidden_);
}

void PlayerViewController::close()
{
    dismiss();
}

void PlayerViewController::seekBy(int steps)
{
    if (!isPresented() || !playable_)
        return;
    // From 3000, one step back gives -2000 and is raised to 0. From 58000 in a video of 60000, one
    // step on gives 63000 and is cut to 60000. With the length unknown (0) there is no upper
    // limit.
    qint64 target = std::max<qint64>(position_ + steps * kSeekStep, 0);
    if (duration_ > 0)
        target = std::min(target, duration_);
    seeking_ = target;
    if (position_ != target) {
        // Moved at once, without waiting for the media player, so that a second step starts from
        // the target: 10000, 15000, 20000.
        position_ = target;
        emit positionChanged();
    }
    // Sent even when the position did not change, because the media player itself may still be
    // elsewhere.
    emit seekRequested(target);
}

void PlayerViewController::setPosition(qint64 milliseconds)
{
    if (seeking_) {
        // The tolerance is 2500 ms. After a seek from 10000 to 15000, a report of 10040 is 4960
        // off and dropped; 14800 is 200 off, so it is accepted and ends the wait.
        if (std::abs(milliseconds - *seeking_) > kSeekStep / 2)
            return; // reported before the seek took effect
        seeking_.reset();
    }
    if (position_ == milliseconds)
        return;
    position_ = milliseconds;
    emit positionChanged();
}

QString PlayerViewController::positionText() const
{
    return tr("%1 of %2")
        .arg(ItemTitle::lengthText(double(position_) / 1000.0),
             ItemTitle::lengthText(double(duration_) / 1000.0));
}

void PlayerViewController::presentationFinished()
{
    // Ignores a report that arrives after a dismissal, or a second one for the same opening.
    if (presentation_ != Presentation::Opening)
        return;
    setPresentation(Presentation::Shown);
    // Taken out first: the completion may present or dismiss again.
    if (const std::function<void()> completion = std::exchange(completion_, nullptr))
        completion();
}

void PlayerViewController::playedToEnd()
{
    // Playback is marked as stopped before the signal, so its listeners find isPlaying() false.
    setPlaying(false);
    emit didPlayToEnd();
}

void PlayerViewController::playbackFailed(const QString &reason)
{
    setPlaying(false);
    // One line: the back end's reasons may run over several.
    const QString why = reason.section(QLatin1Char('\n'), 0, 0).trimmed();
    setMessage(why.isEmpty() ? tr("Cannot play this video.")
                             : tr("Cannot play this video: %1").arg(why));
}

QString PlayerViewController::clockText(qint64 milliseconds) const
{
    return QString::fromStdString(Utiles::formatShortDuration(double(milliseconds) / 1000.0));
}

void PlayerViewController::setPresentation(Presentation presentation)
{
    if (presentation_ == presentation)
        return;
    const bool wasPresented = isPresented();
    presentation_ = presentation;
    // Going from Opening to Shown leaves isPresented() true, so the interface hears nothing of
    // that step.
    if (isPresented() != wasPresented)
        emit presentedChanged();
}

void PlayerViewController::setPlaying(bool playing)
{
    if (playing_ == playing)
        return;
    playing_ = playing;
    emit playingChanged();
}

void PlayerViewController::setControlsHidden(bool hidden)
{
    if (controlsHidden_ == hidden)
        return;
    controlsHidden_ = hidden;
    emit controlsHiddenChanged();
}

void PlayerViewController::setMessage(const QString &message)
{
    if (message_ == message)
        return;
    message_ = message;
    emit messageChanged();
}
