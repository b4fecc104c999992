/*
 * Runs the share sheet's three actions on one item: open with, copy and show in folder. begin()
 * admits an action only while the sheet is presented and idle, and finish() ends it, closing the
 * sheet on success or showing the failure. action_ numbers the actions; presenting or dismissing
 * raises it too, so a result that arrives late no longer matches and is dropped. State changes on
 * the main thread only.
 */
#include "gallery/share_sheet.h"

#include <QDBusConnection>
#include <QImage>
#include <QPointer>

#include <opencv2/core.hpp>

#include "gallery/item_title.h"
#include "mediaio/image_file.h"
#include "platform/dispatch.h"

namespace {

// The picture upright as a QImage of its own pixels; null for a null image. Any thread.
QImage toQImage(const Image &image)
{
    if (image.isNull())
        return {};
    const cv::Mat pixels = image.uprightPixels();
    const QImage::Format format = pixels.channels() == 1   ? QImage::Format_Grayscale8
                                  : pixels.channels() == 3 ? QImage::Format_BGR888
                                                           : QImage::Format_ARGB32; // B, G, R, A
    // The QImage only borrows the matrix's pixels, which may go when this function returns; copy()
    // gives it its own. The step is passed because rows may be padded.
    return QImage(pixels.data, pixels.cols, pixels.rows, int(pixels.step), format).copy();
}

} // namespace

ShareSheet::ShareSheet(QObject *parent) : QObject(parent)
{
}

ShareSheet::ShareSheet(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), services_(bus)
{
}

ShareSheet::~ShareSheet() = default;

QString ShareSheet::title() const
{
    return ItemTitle::title(item_.path, item_.type);
}

void ShareSheet::present(Item item)
{
    Q_ASSERT(dispatch::isMainThread());
    ++action_;
    item_ = std::move(item);
    emit itemChanged();
    setBusy(false);
    setMessage({});
    setPresented(true);
}

void ShareSheet::openWith()
{
    // begin() must come first: outcome() captures the number it has just given the action.
    if (begin())
        services_.openWith(QString::fromStdString(item_.path), outcome());
}

void ShareSheet::copy()
{
    if (!begin())
        return;
    if (isVideo()) {
        copyWith(action_, QImage());
        return;
    }
    // Decoding a photo at full size takes a while: on a pool thread, back on the main one.
    dispatch::global([sheet = QPointer<ShareSheet>(this), action = action_, path = item_.path,
                      shown = item_.image] {
        const Image decoded = imageFromFile(path);
        // Falls back on the page's screen-sized picture when the file cannot be decoded.
        QImage picture = toQImage(decoded.isNull() ? shown : decoded);
        dispatch::async([sheet, action, picture = std::move(picture)] {
            if (sheet)
                sheet->copyWith(action, picture);
        });
    });
}

void ShareSheet::showInFolder()
{
    if (begin())
        services_.showInFolder(QString::fromStdString(item_.path), outcome());
}

void ShareSheet::dismiss()
{
    // If the running action is number 5, this makes it 6, and finish(5) then returns without
    // touching the sheet.
    ++action_;
    setBusy(false);
    setPresented(false);
}

bool ShareSheet::begin()
{
    Q_ASSERT(dispatch::isMainThread());
    if (!presented_ || busy_)
        return false;
    ++action_;
    setMessage({});
    setBusy(true);
    return true;
}

void ShareSheet::finish(unsigned action, const QString &failure)
{
    if (action != action_)
        return;
    setBusy(false);
    setMessage(failure);
    // An empty text means success. After a failure the sheet stays up, idle again, so the user can
    // read the message and retry.
    if (failure.isEmpty())
        dismiss();
}

DesktopServices::Done ShareSheet::outcome()
{
    return [sheet = QPointer<ShareSheet>(this), action = action_](const QString &failure) {
        if (sheet)
            sheet->finish(action, failure);
    };
}

void ShareSheet::copyWith(unsigned action, const QImage &picture)
{
    // Checked here as well as in finish(), because by then the copy would already be made for a
    // sheet that was dismissed.
    if (action != action_)
        return;
    finish(action, services_.copy(QString::fromStdString(item_.path), picture));
}

void ShareSheet::setPresented(bool presented)
{
    if (presented_ == presented)
        return;
    presented_ = presented;
    // The path and type stay, so title() still answers after the sheet closes.
    if (!presented_)
        item_.image = Image(); // the picture is not needed until the sheet is presented again
    emit presentedChanged();
}

void ShareSheet::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged();
}

void ShareSheet::setMessage(const QString &message)
{
    if (message_ == message)
        return;
    message_ = message;
    emit messageChanged();
}
