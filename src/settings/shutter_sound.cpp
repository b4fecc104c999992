/*
 * Plays one sound effect when the settings allow it. play() checks the setting at every call and
 * keeps the count, while the overridable sound() creates the effect on first use and reuses it
 * afterwards.
 */
#include "settings/shutter_sound.h"

#include <QDebug>
#include <QSoundEffect>

#include "settings/app_settings.h"

const QUrl ShutterSound::kFile(QStringLiteral("qrc:/data/shutter.wav"));

ShutterSound::ShutterSound(AppSettings &settings, QObject *parent)
    : QObject(parent), settings_(settings)
{
}

ShutterSound::~ShutterSound() = default;

void ShutterSound::play()
{
    if (!settings_.shutterSound())
        return;
    sound();
    // Counts calls to sound(), whether or not the file could be loaded.
    ++timesPlayed_;
}

void ShutterSound::sound()
{
    if (!effect_) {
        effect_ = new QSoundEffect(this);
        // Connected before setSource(), so that an error raised while the source is being set is
        // logged too.
        connect(effect_, &QSoundEffect::statusChanged, this, [this] {
            if (effect_->status() == QSoundEffect::Error)
                qWarning().noquote() << "cannot load the shutter sound " + kFile.toString() +
                                            ": it is missing or not a WAV file Qt can play";
        });
        effect_->setSource(kFile);
    }
    // A sound still loading plays once it has loaded.
    effect_->play();
}
