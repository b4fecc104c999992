#pragma once

#include <QObject>

class UserDefaults;

// The choices the user makes in the settings that other parts of the app follow: the shutter's
// sound, the grid over the live picture, and a 16-bit copy of night photographs. Each is kept in
// the user defaults (beside the photo library's identifier map and the camera in use), so it holds
// at the next start. The values are read once at construction; change them only here.
// Main thread only.
class AppSettings : public QObject {
    Q_OBJECT
    // A short sound plays at every capture (a still, a recording's start and end); on unless
    // turned off.
    Q_PROPERTY(bool shutterSound READ shutterSound WRITE setShutterSound NOTIFY shutterSoundChanged)
    // Lines cut the live picture in thirds each way; off unless turned on.
    Q_PROPERTY(bool gridOverlay READ gridOverlay WRITE setGridOverlay NOTIFY gridOverlayChanged)
    // A stacked night photograph is also kept as a 16-bit PNG beside its JPEG; off unless
    // turned on.
    Q_PROPERTY(bool keep16BitNightCopy READ keep16BitNightCopy WRITE setKeep16BitNightCopy NOTIFY
                   keep16BitNightCopyChanged)

public:
    // The user defaults keys.
    static constexpr const char *kShutterSoundKey = "shutterSound";
    static constexpr const char *kGridOverlayKey = "gridOverlay";
    static constexpr const char *kKeep16BitNightCopyKey = "keep16BitNightCopy";

    // The app's settings over its own user defaults, made on first use.
    static AppSettings &shared();

    // Over `defaults` (borrowed; must outlive the settings).
    explicit AppSettings(UserDefaults &defaults, QObject *parent = nullptr);

    bool shutterSound() const { return shutterSound_; }
    void setShutterSound(bool on);
    bool gridOverlay() const { return gridOverlay_; }
    void setGridOverlay(bool on);
    bool keep16BitNightCopy() const { return keep16BitNightCopy_; }
    void setKeep16BitNightCopy(bool on);

signals:
    void shutterSoundChanged();
    void gridOverlayChanged();
    void keep16BitNightCopyChanged();

private:
    // Sets `field` to `on`, stores it under `key` and emits `changed`, when it differs.
    void store(bool &field, bool on, const char *key, void (AppSettings::*changed)());

    UserDefaults &defaults_;
    bool shutterSound_;
    bool gridOverlay_;
    bool keep16BitNightCopy_;
};
