#pragma once

#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/nocterra_controller.h"
#include "engine/nocterra_controller_delegate.h"
#include "platform/alert_presenter.h"
#include "support/fake_camera_source.h"

// Collects what the engine delivers.
class RecordingDelegate final : public QObject, public NocterraControllerDelegate {
public:
    void exposurePhotoResult(const std::vector<std::uint8_t> &jpeg, std::uint64_t deepCopy) override
    {
        photos.push_back(jpeg);
        photoCopies.push_back(deepCopy);
    }
    void exposureVideoResult(const std::string &path) override { videos.push_back(path); }
    void exposureVideoFailed(const std::string &sentence) override { failures.push_back(sentence); }
    void exposureDeepCopyResult(std::uint64_t deepCopy, const std::string &path) override
    {
        deepCopies.push_back({deepCopy, path, photos.size()});
    }

    std::vector<std::vector<std::uint8_t>> photos;
    // The number of each photograph's 16-bit copy, 0 where none follows.
    std::vector<std::uint64_t> photoCopies;
    std::vector<std::string> videos;
    std::vector<std::string> failures;
    // Each 16-bit copy's number, path and how many photographs had come before it.
    struct DeepCopy {
        std::uint64_t number;
        std::string path;
        std::size_t photosBefore;
    };
    std::vector<DeepCopy> deepCopies;
};

// Counts alerts instead of showing them.
class CountingAlertPresenter final : public AlertPresenter {
public:
    void present(const Alert &alert) override { alerts.push_back(alert); }
    std::vector<Alert> alerts;
};

// An engine over a fake camera in a temporary app home. Tests call processImage() themselves,
// standing in for the delivery thread, unless they start the camera.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("NOCTERRA_HOME", home.path().toUtf8());
        auto fake = std::make_unique<FakeCameraSource>(/*live=*/false);
        camera = fake.get();
        engine = NocterraController::create(nullptr, std::move(fake));
        engine->setDelegate(&delegate);
        AlertPresenter::install(&alerts);
    }

    void TearDown() override
    {
        AlertPresenter::install(nullptr);
        engine.reset();
        qunsetenv("NOCTERRA_HOME");
    }

    // A B, G, R, A frame of one colour.
    static cv::Mat solid(int width, int height, int b, int g, int r)
    {
        return cv::Mat(height, width, CV_8UC4, cv::Scalar(b, g, r, 255));
    }

    // Runs a frame through the step and returns what the preview shows.
    cv::Mat step(const cv::Mat &frame)
    {
        cv::Mat image = frame.clone();
        engine->processImage(image);
        return image;
    }

    QTemporaryDir home;
    RecordingDelegate delegate;
    CountingAlertPresenter alerts;
    FakeCameraSource *camera = nullptr; // owned by the engine
    std::shared_ptr<NocterraController> engine;
};
