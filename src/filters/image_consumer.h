#pragma once

namespace cv {
class Mat;
}

// Something that takes pictures from an ImageOutput: a filter, a render view, a movie writer.
class ImageConsumer {
public:
    virtual ~ImageConsumer() = default;

    // Runs on the processing thread of the output that feeds this consumer (the camera's
    // delivery thread for live pictures). `frame` is 8-bit B, G, R, A (CV_8UC4) and valid for the
    // call only; `seconds` is the picture's time since its source started.
    virtual void newFrame(const cv::Mat &frame, double seconds) = 0;
};
