#pragma once

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>

#include "editor/crop_view_controller.h"
#include "editor/crop_view_controller_delegate.h"
#include "editor/filter_type.h"
#include "filters/render_view.h"
#include "platform/image.h"
#include "platform/orientation.h"
#include "ui/button.h"
#include "ui/layout_constraint.h"
#include "ui/screen.h"
#include "ui/screen_entries.h"
#include "ui/slider.h"

class Device;
class FileController;

// The photo editor: one kept photograph shown live through brightness, contrast, saturation and
// hue. A row of buttons chooses the adjustment the slider sets; reset brings it back to neutral;
// crop hands the adjusted picture to the crop screen; save keeps the result as a new photograph;
// back leaves without keeping anything. The opened file is never written.
//
// The chain picture source → brightness → contrast → saturation → hue → render view runs at the
// render view's size in pixels (the picture as shown), on the global queue: the GUI thread only
// sets parameters and asks for a picture. Crops and saves work on the whole picture at its own
// size, through the same adjustments, off the GUI thread; a save that fails says so and keeps
// the editor open. Requests that arrive while a picture is being made
// come together into one more picture with the latest values.
//
// Its interface file lays the picture out at renderFrame inside the render area (renderViewSize)
// and shows renderView2's frames there.
// Main thread only, but for what says otherwise.
class EditViewController : public Screen, public CropViewControllerDelegate, public EditorEntry {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the editor's screens")
    Q_INTERFACES(EditorEntry)
    // The photograph's file URL; set by the screen that opens the editor.
    Q_PROPERTY(QUrl imageUrl READ imageUrl WRITE setImageUrl NOTIFY imageUrlChanged)
    Q_PROPERTY(Slider *filterSlider READ filterSlider CONSTANT)
    // The landscape layout's slider, turned a quarter anticlockwise to run upwards.
    Q_PROPERTY(Slider *filterSliderL READ filterSliderL CONSTANT)
    Q_PROPERTY(QList<Button *> buttons READ buttons CONSTANT)
    // The name of the chosen adjustment ("Brightness" …): what the sliders set.
    Q_PROPERTY(QString filterTitle READ filterTitle NOTIFY filterTypeChanged)
    Q_PROPERTY(LayoutConstraint *filterViewTrailingConstraint READ filterViewTrailingConstraint
                   CONSTANT)
    // The view showing the chain's pictures; a new one with every build of the chain.
    Q_PROPERTY(RenderView *renderView2 READ renderView2 NOTIFY renderView2Changed)
    // Where renderView2 lies in the render area, logical pixels.
    Q_PROPERTY(QRectF renderFrame READ renderFrame NOTIFY renderView2Changed)
    // The size of the area that holds the picture, as the interface lays it out.
    Q_PROPERTY(QSizeF renderViewSize READ renderViewSize WRITE setRenderViewSize NOTIFY
                   renderViewSizeChanged)
    // Device pixels per logical pixel of the screen: the chain renders at that density.
    Q_PROPERTY(qreal pixelRatio READ pixelRatio WRITE setPixelRatio NOTIFY pixelRatioChanged)
    // The inset of the screen's right edge that the system keeps (a notch); 0 on desktops.
    Q_PROPERTY(double safeAreaRightInset READ safeAreaRightInset WRITE setSafeAreaRightInset
                   NOTIFY safeAreaRightInsetChanged)
    // One sentence over the picture after a save that failed; empty otherwise.
    Q_PROPERTY(QString saveMessage READ saveMessage NOTIFY saveMessageChanged)
    // The crop screen presented over the editor; null while none is.
    Q_PROPERTY(CropViewController *cropViewController READ cropViewController NOTIFY
                   cropViewControllerChanged)

public:
    static constexpr const char *kIdentifier = "EditVC";
    // How many steps of stepFilter() cross an adjustment's whole range.
    static constexpr int kFilterSteps = 40;

    struct Collaborators {
        FileController *fileController = nullptr; // where saved photographs go
        Device *device = nullptr;                 // whose turns the screen follows
    };

    // An editor with the process's shared store and device.
    explicit EditViewController(QObject *parent = nullptr);
    explicit EditViewController(Collaborators collaborators, QObject *parent = nullptr);
    ~EditViewController() override;

    const QUrl &imageUrl() const { return imageUrl_; }
    void setImageUrl(const QUrl &url);
    // --- EditorEntry ---
    void enterEditor(const QUrl &url) override { setImageUrl(url); }
    Slider *filterSlider() const { return filterSlider_; }
    Slider *filterSliderL() const { return filterSliderL_; }
    const QList<Button *> &buttons() const { return buttons_; }
    LayoutConstraint *filterViewTrailingConstraint() const { return trailingConstraint_; }
    RenderView *renderView2() const;
    QRectF renderFrame() const { return renderFrame_; }
    QSizeF renderViewSize() const { return renderViewSize_; }
    void setRenderViewSize(QSizeF size);
    qreal pixelRatio() const { return pixelRatio_; }
    void setPixelRatio(qreal ratio);
    double safeAreaRightInset() const { return safeAreaRightInset_; }
    void setSafeAreaRightInset(double inset);

    FilterType filterType() const { return filterType_; }
    QString filterTitle() const;
    // The value last set for each adjustment by the slider or reset; a missing one is neutral.
    const std::map<FilterType, float> &values() const { return values_; }
    float resetValue() const { return resetValue_; }
    const QString &saveMessage() const { return saveMessage_; }
    // The working picture: the photograph as decoded, or the last crop's result.
    const std::optional<Image> &image() const { return image_; }
    // The last device orientation taken over (1, 3 or 4) and its quarter turn in radians.
    int orientation() const { return orientation_; }
    double rotateDegree() const { return rotateDegree_->load(); }
    // The filters' parameters now, in the order brightness, contrast, saturation, hue.
    std::array<double, 4> filterParameters() const;

    // --- actions ---
    Q_INVOKABLE void filterAction(Button *sender);
    Q_INVOKABLE void filterSliderValueChanged(Slider *sender);
    Q_INVOKABLE void resetAction();
    // Moves the chosen adjustment by `steps` steps of a kFilterSteps-th of its range (negative:
    // down), as far as the range allows, as a slider move does; both sliders show the new
    // value. The arrow keys' and a screen reader's way to set it.
    Q_INVOKABLE void stepFilter(int steps);
    Q_INVOKABLE void cropAction();
    Q_INVOKABLE void saveAction();
    Q_INVOKABLE void backAction();

    // The device turned to `orientation`.
    void rotated(DeviceOrientation orientation);

    // The crop screen's outcome: `cropped` becomes the working picture, the adjustments start
    // again from neutral on it (the sliders stay where they are).
    void cropDidFinish(const Image &cropped);
    CropViewController *cropViewController() const { return cropViewController_; }
    // The crop screen's callbacks: it is dismissed; Done hands its picture to cropDidFinish(),
    // Cancel changes nothing.
    void cropViewControllerDidCrop(CropViewController &controller, const Image &cropped,
                                   QRect cropRect, int angle) override;
    void cropViewControllerDidCancel(CropViewController &controller) override;

    // The picture `image` turned by `angle` radians (positive: clockwise) about its centre, on a
    // canvas of its turned bounding box, each side rounded down; what lies outside the turned
    // picture is transparent. A quarter turn swaps width and height exactly. Any thread.
    static Image rotatedImage(float angle, const Image &image);

    // Pictures the chain has made so far (each slider move asks for one; moves during a picture
    // come together): for tests and benchmarks. Any thread.
    int picturesMade() const;

    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewDidLayout() override;

signals:
    void imageUrlChanged();
    void filterTypeChanged();
    void renderView2Changed();
    void renderViewSizeChanged();
    void pixelRatioChanged();
    void safeAreaRightInsetChanged();
    // A crop screen was presented with `picture` (the adjusted picture, turned by rotateDegree).
    void cropRequested(const Image &picture);
    void cropViewControllerChanged();
    void saveMessageChanged();

private:
    class Chain;

    // The first build of the chain, at the first layout.
    void setupFilterChain();
    // Later builds (a rotation, a crop): with neutral filters when `reset`, else with values.
    void rebuildFilterChain(bool reset);
    // A new chain for image_ fitted by `fitByHeight`, with `parameters`; shows its picture.
    void buildChain(bool fitByHeight, const std::array<double, 4> &parameters);
    // Places renderFrame in the middle of the render area.
    void centreRenderFrame();
    void updateSliders();
    // Sets `type`'s filter to `value`.
    void applyToFilter(FilterType type, float value);
    // Asks the chain for a picture; one more follows a picture under way when asked meanwhile.
    void requestPicture();
    // Leaves as back does.
    void leave();
    void setSaveMessage(const QString &message);
    // Presents the crop screen with `picture`, or dismisses it (null).
    void presentCrop(const Image *picture);

    FileController &fileController_;
    Device &device_;
    QUrl imageUrl_;
    Slider *filterSlider_;
    Slider *filterSliderL_;
    QList<Button *> buttons_;
    LayoutConstraint *trailingConstraint_;
    QSizeF renderViewSize_;
    qreal pixelRatio_ = 1.0;
    double safeAreaRightInset_ = 0.0;

    FilterType filterType_ = FilterType::Brightness;
    std::map<FilterType, float> values_;
    float resetValue_ = 0.0f;
    std::optional<Image> image_;
    bool isFirstLayout_ = true;
    int orientation_ = 1;
    // Read by crops on the global queue, which may outlive the screen.
    std::shared_ptr<std::atomic<double>> rotateDegree_;
    bool leaving_ = false;         // a save or back is under way
    QString saveMessage_;
    bool appeared_ = false;        // the push that showed the screen has ended
    bool leaveWhenShown_ = false;  // the file is no picture: leave once the push has ended

    CropViewController *cropViewController_ = nullptr; // child of this screen while presented
    std::shared_ptr<Chain> chain_; // shared with the pictures being made
    QRectF renderFrame_;
    bool pictureUnderWay_ = false;
    bool pictureWanted_ = false;
    std::shared_ptr<std::atomic<int>> picturesMade_;
};
