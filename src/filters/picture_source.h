#pragma once

#include <mutex>
#include <optional>

#include <opencv2/core/mat.hpp>

#include "filters/image_output.h"

class Image;

// A still picture as the start of a chain: each processImage() hands it to the targets once,
// synchronously, at its own size or at the size set with setProcessingSize().
class PictureSource : public ImageOutput {
public:
    // `pixels`: 8-bit grey, B, G, R or B, G, R, A, made B, G, R, A once. Anything else (or
    // nothing) gives a source without a picture.
    explicit PictureSource(const cv::Mat &pixels);
    // The picture turned upright.
    explicit PictureSource(const Image &image);

    bool hasPicture() const { return !picture_.empty(); }
    cv::Size pictureSize() const { return picture_.size(); }

    // Pixel size of the pictures handed on (the view's size, so the chain never works on more
    // pixels than are shown); an empty size means the picture's own size.
    void setProcessingSize(cv::Size size);
    cv::Size processingSize() const;

    // Hands the picture to every target on the calling thread, which is the processing thread
    // for the call. False, with a line in the log, when there is no picture.
    bool processImage();

    // processImage(), keeping a copy of the picture as `filter` hands it on (the output of the
    // chain up to `filter`). Nothing when there is no picture or no picture reached `filter`
    // (it is not connected to this source); each case logs a line.
    std::optional<cv::Mat> processImageUpToFilter(ImageOutput *filter);

private:
    // processImage() with processMutex_ held.
    bool processLocked();
    // The picture at the processing size, scaled once per size. processMutex_ held.
    const cv::Mat &sizedPicture();

    const cv::Mat picture_;           // B, G, R, A
    mutable std::mutex processMutex_; // guards the two below; one processing call at a time
    cv::Size processingSize_;
    cv::Mat sized_; // picture_ at processingSize_, or empty until needed
};
