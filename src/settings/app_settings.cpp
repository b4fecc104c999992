/*
 * Holds three switches in memory and passes each change through store(), which updates the field,
 * writes the user defaults and then signals. After construction the getters never go back to the
 * file.
 */
#include "settings/app_settings.h"

#include "platform/user_defaults.h"

AppSettings &AppSettings::shared()
{
    static AppSettings settings(UserDefaults::standard());
    return settings;
}

// A key not stored yet, or holding neither truth value, takes the default given here.
AppSettings::AppSettings(UserDefaults &defaults, QObject *parent)
    : QObject(parent), defaults_(defaults),
      shutterSound_(defaults.boolForKey(kShutterSoundKey, true)),
      gridOverlay_(defaults.boolForKey(kGridOverlayKey, false)),
      keep16BitNightCopy_(defaults.boolForKey(kKeep16BitNightCopyKey, false))
{
}

void AppSettings::setShutterSound(bool on)
{
    store(shutterSound_, on, kShutterSoundKey, &AppSettings::shutterSoundChanged);
}

void AppSettings::setGridOverlay(bool on)
{
    store(gridOverlay_, on, kGridOverlayKey, &AppSettings::gridOverlayChanged);
}

void AppSettings::setKeep16BitNightCopy(bool on)
{
    store(keep16BitNightCopy_, on, kKeep16BitNightCopyKey, &AppSettings::keep16BitNightCopyChanged);
}

void AppSettings::store(bool &field, bool on, const char *key, void (AppSettings::*changed)())
{
    // An unchanged value neither writes the file nor signals.
    if (field == on)
        return;
    field = on;
    // A file that cannot be written is logged there; the choice holds for this run all the same.
    defaults_.setBool(key, on);
    // Comes last, so that a slot reading the getter finds the new value.
    emit(this->*changed)();
}
