#include "settings/shutter_sound.h"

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
    if (!effect_) {
        effect_ = new QSoundEffect(this);
        effect_->setSource(kFile);
    }
    // A sound still loading plays once it has loaded.
    effect_->play();
    ++timesPlayed_;
}
