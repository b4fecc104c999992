#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/nocterra_controller.h"
#include "engine/nocterra_controller_delegate.h"

// The long-exposure engine's face for QML: its state as properties with change signals, its
// actions as invokable slots, its results as signals. The screen owns one per engine (as a QObject
// child); QML binds to it, C++ may reach the engine itself through engine().
//
// An adapter rather than a QObject engine: the engine is shared with the work it posts and runs
// its step on the camera's delivery thread, while a QObject belongs to one thread and one parent;
// keeping the two apart leaves the engine's lifetime and threads as they are. The adapter is the
// engine's delegate and re-reads the engine's state whenever the engine says it may have changed.
// Main thread only. Change the engine's settings through the adapter, so that it tells QML.
// `capturing` and `recordingVideo` are what the engine does: the camera screen follows them, so
// that a capture the engine ends by itself is over on the screen too.
class NocterraControllerAdapter : public QObject, public NocterraControllerDelegate {
    Q_OBJECT
    // A still exposure runs: from startCapturing() until its photograph is delivered.
    Q_PROPERTY(bool capturing READ isCapturing NOTIFY capturingChanged)
    // An exposure video records: from startVideoCapturing() until stopVideoCapturing().
    Q_PROPERTY(bool recordingVideo READ isRecordingVideo NOTIFY recordingVideoChanged)
    // The last exposure video's file is being finished; no new one starts meanwhile.
    Q_PROPERTY(bool saving READ isSaving NOTIFY savingChanged)
    // Weight of each new frame, in thirtieths: 1.5 (the default) to 30.
    Q_PROPERTY(
        double brightFactor READ brightFactor WRITE setBrightFactor NOTIFY brightFactorChanged)
    // Colour saturation factor; 1.0 leaves frames alone.
    Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY saturationChanged)
    // How the device is held, as a DeviceOrientation number: 1 portrait, 3 landscape left,
    // 4 landscape right.
    Q_PROPERTY(int deviceOrientation READ deviceOrientation WRITE setDeviceOrientation NOTIFY
                   deviceOrientationChanged)

public:
    // Becomes `engine`'s delegate.
    explicit NocterraControllerAdapter(std::shared_ptr<NocterraController> engine,
                                       QObject *parent = nullptr);
    ~NocterraControllerAdapter() override;

    NocterraController &engine() { return *engine_; }

    bool isCapturing() const { return capturing_; }
    bool isRecordingVideo() const { return recordingVideo_; }
    bool isSaving() const { return saving_; }
    double brightFactor() const { return engine_->brightFactor(); }
    void setBrightFactor(double factor);
    double saturation() const { return engine_->saturation(); }
    void setSaturation(double saturation);
    int deviceOrientation() const { return int(engine_->deviceOrientation()); }
    void setDeviceOrientation(int orientation);

    // --- the engine's actions (see NocterraController) ---
    Q_INVOKABLE void start();
    // Starts the camera once with the properties as set: with `capturing`, a still exposure, and
    // with `recordingVideo`, an exposure video, begin with the first frame.
    Q_INVOKABLE void startConfigured(bool capturing, bool recordingVideo);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void startCapturing();
    Q_INVOKABLE void stopCapturing();
    Q_INVOKABLE void startVideoCapturing();
    Q_INVOKABLE void stopVideoCapturing();
    Q_INVOKABLE void resetCapturing();
    Q_INVOKABLE void rotateCamera();

    // --- NocterraControllerDelegate ---
    void exposurePhotoResult(const std::vector<std::uint8_t> &jpeg,
                             std::uint64_t deepCopy) override;
    void exposureVideoResult(const std::string &path) override;
    void exposureVideoFailed(const std::string &sentence) override;
    void exposureDeepCopyResult(std::uint64_t deepCopy, const std::string &path) override;
    void exposureStateChanged() override;

signals:
    void capturingChanged();
    void recordingVideoChanged();
    void savingChanged();
    void brightFactorChanged();
    void saturationChanged();
    void deviceOrientationChanged();
    // A still exposure's photograph: JPEG bytes, empty when it could not be encoded; with the
    // number of the 16-bit copy that follows it (see setKeep16BitCopy), 0 when none does.
    void photoDelivered(const QByteArray &jpeg, quint64 deepCopy);
    // The 16-bit PNG copy numbered `deepCopy`, at `path` in the engine's library folder (empty
    // when it could not be written): the receiver keeps it or removes it.
    void deepCopyDelivered(quint64 deepCopy, const QString &path);
    // A finished exposure video's full path.
    void videoDelivered(const QString &path);
    // An exposure video's writing failed and the recording ended; the sentence is for the
    // screen ("Storage is full — the recording was kept up to 0:33"). What the file holds
    // follows as videoDelivered, unless it holds nothing.
    void videoFailed(const QString &sentence);

private:
    // Reads the engine's state again and signals what changed.
    void refresh();

    std::shared_ptr<NocterraController> engine_;
    bool capturing_ = false;
    bool recordingVideo_ = false;
    bool saving_ = false;
};
