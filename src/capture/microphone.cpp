/*
 * Pulls 16-bit sound from the default audio input and passes it on in whole frames. Starting
 * settles a format, opens the input and connects its signals; from then on each readyRead signal
 * drains the device into a byte buffer, from which complete frames go to the handler. Stopping
 * undoes this in reverse, and starting begins with a stop, so at most one input is open.
 */
#include "capture/microphone.h"

#include <algorithm>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QDebug>
#include <QIODevice>
#include <QMediaDevices>

namespace {

// What a failed sound input's error means, for the log.
QString reason(QAudio::Error error)
{
    switch (error) {
    case QAudio::NoError:
        return QStringLiteral("no error");
    case QAudio::OpenError:
        return QStringLiteral("it cannot be opened");
    case QAudio::IOError:
        return QStringLiteral("it cannot be read");
    case QAudio::UnderrunError:
        return QStringLiteral("its sound was not read in time");
    case QAudio::FatalError:
        break;
    }
    return QStringLiteral("the sound system failed or went away");
}

} // namespace

Microphone::Microphone(QObject *parent) : QObject(parent)
{
}

Microphone::~Microphone()
{
    stop();
}

bool Microphone::available()
{
    return !QMediaDevices::defaultAudioInput().isNull();
}

bool Microphone::start(SampleHandler handler)
{
    // Ends an earlier run first, so even a start that fails leaves the old one stopped.
    stop();
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (input.isNull()) {
        qWarning().noquote() << "cannot open microphone: there is no audio input";
        return false;
    }
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setSampleRate(48000);
    format.setChannelCount(1);
    if (!input.isFormatSupported(format)) {
        // Second try: the device's own preferred rate, but still 16-bit and with one or two
        // channels. A device preferring 6 channels is asked for 2.
        format = input.preferredFormat();
        format.setSampleFormat(QAudioFormat::Int16);
        format.setChannelCount(std::clamp(format.channelCount(), 1, 2));
        if (!input.isFormatSupported(format)) {
            qWarning().noquote() << QStringLiteral("cannot open microphone %1: it offers no "
                                                   "16-bit sound")
                                        .arg(input.description());
            return false;
        }
    }
    audio_ = std::make_unique<QAudioSource>(input, format);
    device_ = audio_->start();
    if (!device_) {
        qWarning().noquote() << QStringLiteral("cannot open microphone %1: %2")
                                    .arg(input.description(), reason(audio_->error()));
        audio_.reset();
        return false;
    }
    // Handler and format are stored only once the input has opened, and before readyRead is
    // connected, so the reader finds them set.
    handler_ = std::move(handler);
    sampleRate_ = format.sampleRate();
    channels_ = format.channelCount();
    pending_.clear();
    connect(device_, &QIODevice::readyRead, this, &Microphone::readAvailable);
    // A microphone that fails while it runs (unplugged, the sound server gone) delivers no more
    // sound; the movie goes on, with silence.
    connect(audio_.get(), &QAudioSource::stateChanged, this,
            [this, name = input.description()](QAudio::State state) {
                if (state == QAudio::StoppedState && audio_ && audio_->error() != QAudio::NoError)
                    qWarning().noquote() << QStringLiteral("microphone %1 stopped: %2")
                                                .arg(name, reason(audio_->error()));
            });
    return true;
}

void Microphone::stop()
{
    if (!audio_)
        return;
    if (device_)
        disconnect(device_, nullptr, this, nullptr);
    // Disconnected before the stop below, whose change to the stopped state would otherwise reach
    // the logging lambda.
    disconnect(audio_.get(), nullptr, this, nullptr);
    audio_->stop();
    audio_.reset();
    handler_ = {};
    pending_.clear();
}

void Microphone::readAvailable()
{
    if (!device_ || !handler_)
        return;
    pending_.append(device_->readAll());
    // A read may end inside a frame. In stereo a frame is 4 bytes, so 10 pending bytes give 2
    // frames and leave 2 bytes for the next read.
    const qsizetype frameBytes = qsizetype(sizeof(std::int16_t)) * channels_;
    const qsizetype frames = pending_.size() / frameBytes;
    if (frames == 0)
        return;
    handler_(reinterpret_cast<const std::int16_t *>(pending_.constData()), std::size_t(frames));
    // Removed only after the handler returns, because its sample pointer points into this buffer.
    pending_.remove(0, frames * frameBytes);
}
