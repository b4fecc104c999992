#pragma once

#include "settings/shutter_sound.h"

// The shutter's sound without an audio device: it counts how often it would have been heard
// (the settings' switch still decides, as in the app).
class FakeShutterSound : public ShutterSound {
public:
    using ShutterSound::ShutterSound;

    // Times the sound was heard.
    int heard() const { return heard_; }

protected:
    void sound() override { ++heard_; }

private:
    int heard_ = 0;
};
