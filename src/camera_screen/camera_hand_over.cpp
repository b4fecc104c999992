#include "camera_screen/camera_hand_over.h"

#include <utility>

#include "capture/camera_source.h"
#include "engine/nocterra_controller.h"
#include "engine/nocterra_controller_adapter.h"
#include "nightcam/camera_controller.h"

CameraHandOver::CameraHandOver(CameraController &pipeline,
                               std::function<std::unique_ptr<CameraSource>()> makeEngineSource,
                               QObject *parent)
    : QObject(parent), pipeline_(pipeline), makeEngineSource_(std::move(makeEngineSource))
{
}

CameraHandOver::~CameraHandOver()
{
    engine_.reset();
}

NocterraControllerAdapter &CameraHandOver::takeForLongExposure(ImageView &view, bool *made)
{
    // Releases the camera for the engine.
    pipeline_.setVideoCamera(nullptr);
    if (made)
        *made = !engine_;
    if (!engine_) {
        std::unique_ptr<CameraSource> source = makeEngineSource_ ? makeEngineSource_() : nullptr;
        engine_ = std::make_unique<NocterraControllerAdapter>(
            NocterraController::create(&view, std::move(source)));
    }
    return *engine_;
}

bool CameraHandOver::takeForNightVision(RenderView &view, bool square)
{
    if (engine_) {
        // The camera passes from the engine to the pipeline, whose chain is built for the mode
        // before it starts, once.
        dropEngine();
        return pipeline_.setupCamera(&view, square);
    }
    if (pipeline_.videoCamera())
        return pipeline_.applyColorFilters(square);
    return true;
}

void CameraHandOver::dropEngine()
{
    std::unique_ptr<NocterraControllerAdapter> engine = std::move(engine_);
    if (!engine)
        return;
    engine->stop();
    if (!engine->isSaving())
        return;
    // An exposure video still being finished is kept when it is done: its adapter stays until
    // the engine has handed over the file.
    NocterraControllerAdapter *finishing = engine.release();
    finishing->setParent(this);
    connect(finishing, &NocterraControllerAdapter::savingChanged, finishing, [finishing] {
        if (!finishing->isSaving())
            finishing->deleteLater();
    });
}
