#pragma once

#include <QObject>
#include <QUrl>

class AppSettings;
class QSoundEffect;

// The shutter's sound: a short click of our own (data/shutter.wav, compiled into the app, made
// by scripts/make-shutter-sound), played through Qt Multimedia's default audio output while the
// settings have it on. Where there is no sound device it stays silent. Tests give a fake its own
// sound() to count what would be heard.
// Main thread only.
class ShutterSound : public QObject {
    Q_OBJECT

public:
    // The sound file.
    static const QUrl kFile;

    // Follows `settings` (borrowed; must outlive the sound).
    explicit ShutterSound(AppSettings &settings, QObject *parent = nullptr);
    ~ShutterSound() override;

    // Plays the sound once from its start, when the settings have it on.
    void play();
    // How many times play() started the sound: for tests and the tour.
    int timesPlayed() const { return timesPlayed_; }

protected:
    // Makes the sound heard once, from its start: through the default audio output.
    virtual void sound();

private:
    AppSettings &settings_;
    QSoundEffect *effect_ = nullptr; // made on the first play: opening the device takes time
    int timesPlayed_ = 0;
};
