#pragma once

#include <QObject>

#include <functional>
#include <memory>

class CameraController;
class CameraSource;
class ImageView;
class NocterraControllerAdapter;
class RenderView;

// The camera passing between the camera screen's two engines, which never film together: the
// long-exposure engine, made on first need and dropped when night vision takes the camera over,
// and the shared night-vision pipeline, whose camera source is released while the engine films.
// An engine dropped while it still finishes an exposure video stays until it has handed the
// file over, so that the video is kept.
// Main thread only.
class CameraHandOver : public QObject {
    Q_OBJECT

public:
    // `pipeline` is borrowed and must outlive this; `makeEngineSource` makes the camera of each
    // new engine (none: the engine's default camera).
    CameraHandOver(CameraController &pipeline,
                   std::function<std::unique_ptr<CameraSource>()> makeEngineSource,
                   QObject *parent = nullptr);
    // The engine stops before what it draws into goes.
    ~CameraHandOver() override;

    // The long-exposure engine while it has the camera; null otherwise.
    NocterraControllerAdapter *engine() const { return engine_.get(); }

    // Gives the camera to the long-exposure engine: the pipeline lets go of its camera source,
    // and an engine drawing into `view` is made when there is none (`made` says so; the caller
    // then connects to it). The engine is not started.
    NocterraControllerAdapter &takeForLongExposure(ImageView &view, bool *made = nullptr);

    // Gives the camera to the night-vision pipeline drawing into `view`: the engine is stopped
    // and dropped, and the pipeline builds its camera and its chain for the mode (square crop
    // by `square`) once; where it films already, only its chain is rebuilt. False when its
    // camera cannot start.
    bool takeForNightVision(RenderView &view, bool square);

    // Stops and drops the long-exposure engine (an exposure video it still finishes is kept);
    // the next takeForLongExposure makes one on the camera chosen then.
    void dropEngine();

private:

    CameraController &pipeline_;
    std::function<std::unique_ptr<CameraSource>()> makeEngineSource_;
    std::unique_ptr<NocterraControllerAdapter> engine_;
};
