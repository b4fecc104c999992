/*
 * Passes calls from QML on to a NocterraController and turns the engine's delegate callbacks into
 * Qt signals. The constructor registers the adapter as the delegate and copies three activity
 * flags, which gives later state news something to be compared with. The action methods leave
 * those flags alone: after construction they move only in refresh(), which runs when the engine
 * calls exposureStateChanged(). Brightness, saturation and orientation have no copy here; they are
 * read from the engine, and their setters emit the change signals themselves.
 */
#include "engine/nocterra_controller_adapter.h"

#include <utility>

NocterraControllerAdapter::NocterraControllerAdapter(std::shared_ptr<NocterraController> engine,
                                                     QObject *parent)
    : QObject(parent), engine_(std::move(engine))
{
    // A non-null engine is a precondition: the getters and the destructor dereference engine_ with
    // no check of their own.
    Q_ASSERT(engine_);
    engine_->setDelegate(this);
    // An engine that is already recording gives an adapter that starts out capturing. No signal is
    // needed, as nothing can be connected during construction.
    capturing_ = engine_->isRecording();
    recordingVideo_ = engine_->isVideoRecording();
    saving_ = engine_->isSaving();
}

NocterraControllerAdapter::~NocterraControllerAdapter()
{
    // Another delegate may have been registered since; clearing it unconditionally would cut that
    // one off.
    if (engine_->delegate() == this)
        engine_->setDelegate(nullptr);
}

void NocterraControllerAdapter::setBrightFactor(double factor)
{
    // Setting the value the engine already has emits nothing, which keeps two-way bindings from
    // signalling in a circle.
    if (engine_->brightFactor() == factor)
        return;
    engine_->setBrightFactor(factor);
    emit brightFactorChanged();
}

void NocterraControllerAdapter::setSaturation(double saturation)
{
    if (engine_->saturation() == saturation)
        return;
    engine_->setSaturation(saturation);
    emit saturationChanged();
}

void NocterraControllerAdapter::setDeviceOrientation(int orientation)
{
    if (deviceOrientation() == orientation)
        return;
    engine_->setDeviceOrientation(DeviceOrientation(orientation));
    emit deviceOrientationChanged();
}

void NocterraControllerAdapter::start()
{
    engine_->start();
}

void NocterraControllerAdapter::startConfigured(bool capturing, bool recordingVideo)
{
    // The engine's present settings are copied in, so that one start() call carries them together
    // with both flags.
    NocterraController::Configuration configuration;
    configuration.brightFactor = engine_->brightFactor();
    configuration.saturation = engine_->saturation();
    configuration.deviceOrientation = engine_->deviceOrientation();
    configuration.capturing = capturing;
    configuration.recordingVideo = recordingVideo;
    engine_->start(configuration);
}

void NocterraControllerAdapter::stop()
{
    engine_->stop();
}

void NocterraControllerAdapter::startCapturing()
{
    engine_->startCapturing();
}

void NocterraControllerAdapter::stopCapturing()
{
    engine_->stopCapturing();
}

void NocterraControllerAdapter::startVideoCapturing()
{
    engine_->startVideoCapturing();
}

void NocterraControllerAdapter::stopVideoCapturing()
{
    engine_->stopVideoCapturing();
}

void NocterraControllerAdapter::resetCapturing()
{
    engine_->resetCapturing();
}

void NocterraControllerAdapter::rotateCamera()
{
    engine_->rotateCamera();
}

void NocterraControllerAdapter::exposurePhotoResult(const std::vector<std::uint8_t> &jpeg,
                                                    std::uint64_t deepCopy)
{
    // This QByteArray constructor copies the bytes, so the signal's data does not depend on the
    // engine's vector.
    emit photoDelivered(
        QByteArray(reinterpret_cast<const char *>(jpeg.data()), qsizetype(jpeg.size())), deepCopy);
}

void NocterraControllerAdapter::exposureVideoResult(const std::string &path)
{
    emit videoDelivered(QString::fromStdString(path));
}

void NocterraControllerAdapter::exposureVideoFailed(const std::string &sentence)
{
    emit videoFailed(QString::fromStdString(sentence));
}

void NocterraControllerAdapter::exposureDeepCopyResult(std::uint64_t deepCopy,
                                                       const std::string &path)
{
    emit deepCopyDelivered(deepCopy, QString::fromStdString(path));
}

void NocterraControllerAdapter::exposureStateChanged()
{
    refresh();
}

void NocterraControllerAdapter::refresh()
{
    // All values first, then the signals: a handler sees the engine's state whole.
    const bool capturing = engine_->isRecording();
    const bool recordingVideo = engine_->isVideoRecording();
    const bool saving = engine_->isSaving();
    // exchange() stores the new value and returns the old: false before and true now gives false
    // != true, a change.
    const bool capturingChanged = std::exchange(capturing_, capturing) != capturing;
    const bool recordingChanged = std::exchange(recordingVideo_, recordingVideo) != recordingVideo;
    const bool savingChanged = std::exchange(saving_, saving) != saving;
    // The local flag hides the signal of the same name, hence this->.
    if (capturingChanged)
        emit this->capturingChanged();
    if (recordingChanged)
        emit recordingVideoChanged();
    if (savingChanged)
        emit this->savingChanged();
}
