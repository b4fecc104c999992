#include "editor/edit_view_controller.h"

#include <QDebug>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "filters/brightness_filter.h"
#include "filters/contrast_filter.h"
#include "filters/filter_group.h"
#include "filters/hue_filter.h"
#include "filters/picture_source.h"
#include "filters/render_view.h"
#include "filters/saturation_filter.h"
#include "media/file_controller.h"
#include "platform/device.h"
#include "platform/dispatch.h"
#include "platform/files.h"
#include "ui/navigation_controller.h"
#include "ui/shared_values.h"
#include "mediaio/image_file.h"

// One build of the chain: the picture source, the four filters run as one group, and the view
// that shows the group's output. Pictures being made hold it, so a chain replaced meanwhile
// finishes its picture before it goes, perhaps on a pool thread. Its view is a QObject of the
// main thread: the editor takes the interface's sink from it there (detach()), and it is deleted
// there.
class EditViewController::Chain {
public:
    // A chain for `image` at `pixels` (empty: the picture's own size) ending in a view when
    // `shown`; one not shown only makes outputs and may be made on any thread.
    Chain(const Image &image, cv::Size pixels, const std::array<double, 4> &parameters,
          bool shown = true)
        : source(image), view(shown ? new RenderView : nullptr)
    {
        if (view)
            view->setFillMode(RenderView::Stretch);
        source.setProcessingSize(pixels);
        setParameter(FilterType::Brightness, parameters[0]);
        setParameter(FilterType::Contrast, parameters[1]);
        setParameter(FilterType::Saturation, parameters[2]);
        setParameter(FilterType::Hue, parameters[3]);
        brightness.addTarget(&contrast);
        contrast.addTarget(&saturation);
        saturation.addTarget(&hue);
        group.setInitialFilters({&brightness});
        group.setTerminalFilter(&hue);
        source.addTarget(&group);
        if (view)
            group.addTarget(view);
    }

    // Any thread.
    ~Chain()
    {
        source.removeAllTargets();
        group.removeAllTargets();
        if (view)
            view->deleteLater();
    }

    // Main thread: the view shows nothing more, whatever its picture under way brings.
    void detach()
    {
        if (view)
            view->setVideoSink(nullptr);
    }

    // Any thread.
    void setParameter(FilterType type, double value)
    {
        switch (type) {
        case FilterType::Brightness:
            brightness.setBrightness(value);
            break;
        case FilterType::Contrast:
            contrast.setContrast(value);
            break;
        case FilterType::Saturation:
            saturation.setSaturation(value);
            break;
        case FilterType::Hue:
            hue.setHue(value);
            break;
        }
    }

    std::array<double, 4> parameters() const
    {
        return {brightness.brightness(), contrast.contrast(), saturation.saturation(), hue.hue()};
    }

    // Any thread: the chain's output as the view shows it; none without a picture.
    std::optional<Image> output()
    {
        std::optional<cv::Mat> pixels = source.processImageUpToFilter(&group);
        if (!pixels || pixels->empty())
            return std::nullopt;
        return Image(*pixels);
    }

    // Any thread: `image` through the adjustments at `parameters`, at its own size.
    static std::optional<Image> fullSizeOutput(const Image &image,
                                               const std::array<double, 4> &parameters)
    {
        return Chain(image, cv::Size(), parameters, /*shown=*/false).output();
    }

    PictureSource source;
    BrightnessFilter brightness;
    ContrastFilter contrast;
    SaturationFilter saturation;
    HueFilter hue;
    FilterGroup group;
    RenderView *view; // null for a chain not shown
};

namespace {

std::array<double, 4> neutralParameters()
{
    std::array<double, 4> parameters{};
    for (FilterType type : kFilterTypes)
        parameters[std::size_t(type)] = filterRange(type).neutral;
    return parameters;
}

QString buttonTitle(FilterType type)
{
    switch (type) {
    case FilterType::Brightness:
        return EditViewController::tr("Brightness");
    case FilterType::Contrast:
        return EditViewController::tr("Contrast");
    case FilterType::Saturation:
        return EditViewController::tr("Saturation");
    case FilterType::Hue:
        return EditViewController::tr("Hue");
    }
    return {};
}

} // namespace

EditViewController::EditViewController(QObject *parent)
    : EditViewController(Collaborators{}, parent)
{
}

EditViewController::EditViewController(Collaborators collaborators, QObject *parent)
    : Screen(QString::fromLatin1(kIdentifier), parent),
      fileController_(collaborators.fileController ? *collaborators.fileController
                                                   : FileController::shared()),
      device_(collaborators.device ? *collaborators.device : Device::current()),
      filterSlider_(new Slider(this)), filterSliderL_(new Slider(this)),
      trailingConstraint_(new LayoutConstraint(0.0, true, this)),
      rotateDegree_(std::make_shared<std::atomic<double>>(0.0)),
      picturesMade_(std::make_shared<std::atomic<int>>(0))
{
    for (FilterType type : kFilterTypes)
        buttons_.append(new Button(int(type), buttonTitle(type), this));
    buttons_.front()->setSelected(true);
    updateSliders();
}

EditViewController::~EditViewController()
{
    if (chain_)
        chain_->detach();
}

void EditViewController::setImageUrl(const QUrl &url)
{
    if (imageUrl_ == url)
        return;
    imageUrl_ = url;
    emit imageUrlChanged();
}

RenderView *EditViewController::renderView2() const { return chain_ ? chain_->view : nullptr; }

void EditViewController::setRenderViewSize(QSizeF size)
{
    if (renderViewSize_ == size)
        return;
    renderViewSize_ = size;
    emit renderViewSizeChanged();
    // The picture keeps its size (that follows the screen's): it is only centred again.
    if (chain_) {
        centreRenderFrame();
        emit renderView2Changed();
    }
}

void EditViewController::centreRenderFrame()
{
    const QSizeF area = renderViewSize_.isEmpty() ? viewSize() : renderViewSize_;
    renderFrame_.moveTopLeft(QPointF((area.width() - renderFrame_.width()) * 0.5,
                                     (area.height() - renderFrame_.height()) * 0.5));
}

void EditViewController::setPixelRatio(qreal ratio)
{
    if (!(ratio > 0) || pixelRatio_ == ratio)
        return;
    pixelRatio_ = ratio;
    emit pixelRatioChanged();
}

void EditViewController::setSafeAreaRightInset(double inset)
{
    if (safeAreaRightInset_ == inset)
        return;
    safeAreaRightInset_ = inset;
    emit safeAreaRightInsetChanged();
}

std::array<double, 4> EditViewController::filterParameters() const
{
    return chain_ ? chain_->parameters() : neutralParameters();
}

int EditViewController::picturesMade() const { return picturesMade_->load(); }

// --- life cycle ---

void EditViewController::viewWillAppear()
{
    connect(&device_, &Device::orientationDidChange, this, &EditViewController::rotated,
            Qt::UniqueConnection);
}

void EditViewController::viewDidAppear()
{
    appeared_ = true;
    if (leaveWhenShown_ && !leaving_)
        leave();
}

void EditViewController::viewDidLayout()
{
    if (!isFirstLayout_) {
        // A new size after the first layout: a desktop window resized (a phone's turn comes as
        // an orientation change as well). The picture is fitted again, with its adjustments.
        rebuildFilterChain(false);
        return;
    }
    // The first layout with a size: the picture is fitted to it.
    if (viewSize().isEmpty())
        return;
    setupFilterChain();
    isFirstLayout_ = false;
}

// --- the chain ---

void EditViewController::setupFilterChain()
{
    if (chain_)
        chain_->detach();
    chain_.reset();
    emit renderView2Changed();
    if (imageUrl_.isEmpty() || !imageUrl_.isLocalFile())
        return;
    std::vector<std::uint8_t> bytes;
    std::error_code error;
    if (!files::readAll(imageUrl_.toLocalFile().toStdString(), bytes, error))
        return;
    Image decoded = imageFromData(bytes);
    if (decoded.isNull()) {
        // Not a picture: the editor leaves as by back, once its push has ended (a screen cannot
        // leave a stack it is still being put on).
        leaveWhenShown_ = true;
        if (appeared_ && !leaving_)
            leave();
        return;
    }
    image_ = decoded;
    const cv::Size size = image_->size();
    const double halfWidth = 0.5 * size.width;
    buildChain(viewSize().width() / halfWidth > 1.0, neutralParameters());
}

void EditViewController::rebuildFilterChain(bool reset)
{
    if (isFirstLayout_ || !image_)
        return;
    std::array<double, 4> parameters = neutralParameters();
    if (!reset) {
        for (const auto &[type, value] : values_)
            parameters[std::size_t(type)] = value;
    }
    // By height in landscape: the device held sideways, or a window wider than it is tall (a
    // desktop, whose window does not turn with the device).
    const bool landscape = orientation_ == 3 || orientation_ == 4 ||
                           viewSize().width() > viewSize().height();
    buildChain(landscape, parameters);
}

void EditViewController::buildChain(bool fitByHeight, const std::array<double, 4> &parameters)
{
    const cv::Size size = image_->size();
    const double halfWidth = 0.5 * size.width;
    const double halfHeight = 0.5 * size.height;
    const double scale =
        fitByHeight ? viewSize().height() / halfHeight : viewSize().width() / halfWidth;
    const double width = halfWidth * scale;
    const double height = halfHeight * scale;
    renderFrame_.setSize(QSizeF(width, height));
    centreRenderFrame();
    const cv::Size pixels(std::max(1, int(std::lround(width * pixelRatio_))),
                          std::max(1, int(std::lround(height * pixelRatio_))));
    if (chain_) {
        chain_->source.removeAllTargets();
        chain_->detach();
    }
    chain_ = std::make_shared<Chain>(*image_, pixels, parameters);
    emit renderView2Changed();
    requestPicture();
}

void EditViewController::requestPicture()
{
    if (!chain_)
        return;
    if (pictureUnderWay_) {
        pictureWanted_ = true;
        return;
    }
    pictureUnderWay_ = true;
    pictureWanted_ = false;
    QPointer<EditViewController> self(this);
    // On the global queue: the GUI thread never waits for a picture.
    dispatch::global([self, chain = chain_, made = picturesMade_] {
        chain->source.processImage();
        ++*made;
        dispatch::async([self] {
            if (!self)
                return;
            self->pictureUnderWay_ = false;
            if (self->pictureWanted_)
                self->requestPicture();
        });
    });
}

// --- filter types, sliders and reset ---

void EditViewController::applyToFilter(FilterType type, float value)
{
    if (chain_)
        chain_->setParameter(type, double(value));
}

void EditViewController::filterAction(Button *sender)
{
    if (!sender)
        return;
    const int tag = sender->tag();
    if (tag < 0 || tag > int(FilterType::Hue))
        return;
    const bool changed = filterType_ != FilterType(tag);
    filterType_ = FilterType(tag);
    for (Button *button : buttons_)
        button->setSelected(button->tag() == tag);
    updateSliders();
    if (changed)
        emit filterTypeChanged();
}

QString EditViewController::filterTitle() const { return buttonTitle(filterType_); }

void EditViewController::filterSliderValueChanged(Slider *sender)
{
    if (!sender)
        return;
    const float value = float(sender->value());
    applyToFilter(filterType_, value);
    values_[filterType_] = value;
    requestPicture();
}

void EditViewController::stepFilter(int steps)
{
    if (steps == 0)
        return;
    const FilterRange range = filterRange(filterType_);
    const auto found = values_.find(filterType_);
    const double now = found != values_.end() ? found->second : range.neutral;
    const double step = double(range.maximum - range.minimum) / kFilterSteps;
    // The slider keeps the value inside the range; the other one follows it.
    filterSlider_->setValue(now + steps * step);
    filterSliderL_->setValue(filterSlider_->value());
    filterSliderValueChanged(filterSlider_);
}

void EditViewController::resetAction()
{
    filterSlider_->setValue(resetValue_);
    filterSliderL_->setValue(resetValue_);
    applyToFilter(filterType_, resetValue_);
    values_[filterType_] = resetValue_;
    requestPicture();
}

void EditViewController::updateSliders()
{
    const FilterRange range = filterRange(filterType_);
    const auto found = values_.find(filterType_);
    const float shown = found != values_.end() ? found->second : range.neutral;
    for (Slider *slider : {filterSlider_, filterSliderL_}) {
        slider->setMinimumValue(range.minimum);
        slider->setMaximumValue(range.maximum);
        slider->setValue(shown);
    }
    resetValue_ = range.neutral;
}

// --- rotation ---

void EditViewController::rotated(DeviceOrientation orientation)
{
    switch (orientation) {
    case DeviceOrientation::portrait:
        orientation_ = 1;
        *rotateDegree_ = 0.0;
        break;
    case DeviceOrientation::landscapeLeft:
        orientation_ = 3;
        *rotateDegree_ = std::numbers::pi / 2;
        break;
    case DeviceOrientation::landscapeRight:
        orientation_ = 4;
        *rotateDegree_ = -std::numbers::pi / 2;
        break;
    default:
        break;
    }
    trailingConstraint_->setConstant(safeAreaRightInset_ > 0 ? -10.0 : 0.0);
    rebuildFilterChain(false);
    updateSliders();
}

Image EditViewController::rotatedImage(float angle, const Image &image)
{
    if (image.isNull())
        return {};
    const cv::Mat upright = image.uprightPixels();
    // Quarter turns are exact: the pixels are moved, not resampled.
    const double quarters = double(angle) / (std::numbers::pi / 2);
    const long whole = std::lround(quarters);
    if (std::abs(quarters - double(whole)) < 1e-6) {
        // Clockwise quarter turns, as the picture's orientation shows them.
        constexpr Image::Orientation kTurns[] = {Image::Orientation::Up, Image::Orientation::Right,
                                                 Image::Orientation::Down,
                                                 Image::Orientation::Left};
        const Image turned = Image(upright).withOrientation(kTurns[((whole % 4) + 4) % 4]);
        return Image(turned.uprightPixels(), Image::Orientation::Up, image.scale());
    }
    const double w = upright.cols, h = upright.rows;
    const double c = std::abs(std::cos(double(angle))), s = std::abs(std::sin(double(angle)));
    const cv::Size box(int(std::floor(w * c + h * s)), int(std::floor(w * s + h * c)));
    // OpenCV turns anticlockwise for positive degrees in its image coordinates.
    cv::Mat matrix = cv::getRotationMatrix2D(cv::Point2f(float(w / 2), float(h / 2)),
                                             -double(angle) * 180.0 / std::numbers::pi, 1.0);
    matrix.at<double>(0, 2) += box.width / 2.0 - w / 2;
    matrix.at<double>(1, 2) += box.height / 2.0 - h / 2;
    cv::Mat bgra;
    if (upright.channels() == 4)
        bgra = upright;
    else
        cv::cvtColor(upright, bgra, upright.channels() == 1 ? cv::COLOR_GRAY2BGRA : cv::COLOR_BGR2BGRA);
    cv::Mat turned;
    cv::warpAffine(bgra, turned, matrix, box, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar(0, 0, 0, 0));
    return Image(turned, Image::Orientation::Up, image.scale());
}

// --- crop, save, back ---

void EditViewController::cropAction()
{
    if (!chain_ || leaving_)
        return;
    QPointer<EditViewController> self(this);
    // The crop works on the whole photograph, adjusted as shown.
    dispatch::global([self, image = *image_, parameters = chain_->parameters(),
                      angle = rotateDegree_] {
        std::optional<Image> output = Chain::fullSizeOutput(image, parameters);
        if (!output)
            return;
        // The angle as it is now (the main thread may be changing it).
        Image turned = rotatedImage(float(angle->load()), *output);
        dispatch::async([self, turned = std::move(turned)] {
            if (self && !self->leaving_ && !self->cropViewController_)
                self->presentCrop(&turned);
        });
    });
}

void EditViewController::presentCrop(const Image *picture)
{
    if (cropViewController_) {
        cropViewController_->setDelegate(nullptr);
        // The crop screen's own action may still be running: it goes once that has returned.
        cropViewController_->deleteLater();
        cropViewController_ = nullptr;
    }
    if (picture) {
        cropViewController_ = new CropViewController(*picture, this);
        cropViewController_->setDelegate(this);
    }
    emit cropViewControllerChanged();
    if (picture)
        emit cropRequested(*picture);
}

void EditViewController::cropViewControllerDidCrop(CropViewController &, const Image &cropped,
                                                   QRect, int)
{
    presentCrop(nullptr);
    cropDidFinish(cropped);
}

void EditViewController::cropViewControllerDidCancel(CropViewController &)
{
    presentCrop(nullptr);
}

void EditViewController::cropDidFinish(const Image &cropped)
{
    if (cropped.isNull())
        return;
    image_ = cropped;
    values_.clear();
    rebuildFilterChain(true);
}

void EditViewController::saveAction()
{
    if (!chain_ || !image_ || leaving_)
        return;
    leaving_ = true;
    setSaveMessage(QString());
    QPointer<EditViewController> self(this);
    // Runs on the global queue: the whole working picture through the adjustments, at its own
    // size (the view shows it smaller), with the original's date and shot and this program's
    // software.
    dispatch::global([self, image = *image_, parameters = chain_->parameters(),
                      files = &fileController_,
                      original = imageUrl_.toLocalFile().toStdString()] {
        std::optional<Image> output = Chain::fullSizeOutput(image, parameters);
        std::optional<std::vector<std::uint8_t>> jpeg;
        if (output)
            jpeg = jpegData(*output, 1.0, PhotoFacts::editedFrom(readPhotoFactsOfFile(original)));
        const bool kept = jpeg && files->savePhoto(*jpeg); // the store logs why it cannot
        dispatch::async([self, kept] {
            if (!self)
                return;
            if (kept) {
                self->leave();
                return;
            }
            // The edits stay on the screen for another try.
            self->leaving_ = false;
            self->setSaveMessage(tr("The photo could not be saved; your edits are still here."));
        });
    });
}

void EditViewController::setSaveMessage(const QString &message)
{
    if (saveMessage_ == message)
        return;
    saveMessage_ = message;
    emit saveMessageChanged();
}

void EditViewController::backAction()
{
    if (leaving_)
        return;
    leave();
}

void EditViewController::leave()
{
    leaving_ = true;
    shared_values::setPreviewNeedsReload(true);
    if (NavigationController *navigation = navigationController())
        navigation->pop(/*animated=*/true);
}
