#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class QAudioSource;
class QIODevice;

// Sound from the default microphone (Qt Multimedia's default audio input) as interleaved 16-bit
// samples. Lives on the main thread, whose event loop delivers the sound.
class Microphone final : public QObject {
public:
    // Runs on the main thread for every piece of sound read: `frames` frames of `channels`
    // interleaved samples each.
    using SampleHandler = std::function<void(const std::int16_t *samples, std::size_t frames)>;

    explicit Microphone(QObject *parent = nullptr);
    ~Microphone() override;

    // Whether the machine has a default audio input.
    static bool available();

    // Opens the default input as 16-bit PCM, preferring 48 kHz mono, and starts sending sound to
    // `handler`. False, with one log line "cannot open microphone <name>: <reason>", when there
    // is no input or it refuses every such format. An input that fails while it runs (unplugged,
    // the sound server gone) sends nothing more, logged as "microphone <name> stopped: <reason>".
    bool start(SampleHandler handler);
    void stop();
    bool isRunning() const { return audio_ != nullptr; }

    // The format of the sound handed out; 0 before start().
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

private:
    void readAvailable();

    std::unique_ptr<QAudioSource> audio_;
    QPointer<QIODevice> device_;
    SampleHandler handler_;
    int sampleRate_ = 0;
    int channels_ = 0;
    QByteArray pending_; // bytes of an incomplete frame, kept for the next read
};
