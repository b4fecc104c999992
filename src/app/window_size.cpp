/*
 * Computes the opening size of the window and converts the last size to and from its text in the
 * user defaults. Both ways into initial() that know a size end in onScreen(), which applies the
 * limits of the screen and the smallest side.
 */
#include "app/window_size.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>

#include "platform/user_defaults.h"

namespace {

// Share of the screen's free height a new window takes.
constexpr double kHeightShare = 0.9;

// `size` kept within `available` (when known), but never below the smallest side.
QSize onScreen(QSize size, QSize available)
{
    if (!available.isEmpty())
        size = size.boundedTo(available);
    // Runs last so that the smallest side wins over a smaller screen.
    return size.expandedTo(QSize(WindowSize::kMinimumSide, WindowSize::kMinimumSide));
}

} // namespace

QSize WindowSize::initial(QSize available, std::optional<QSize> remembered)
{
    if (remembered && remembered->width() > 0 && remembered->height() > 0)
        return onScreen(*remembered, available);
    if (available.isEmpty())
        return kMinimum;
    // On a free area of 1920x1080 this gives 972 high and 547 wide.
    int height = int(std::lround(available.height() * kHeightShare));
    int width = int(std::lround(height * 9.0 / 16.0));
    // A screen narrower than 9:16 of its height: the width decides.
    const int widest = int(std::lround(available.width() * kHeightShare));
    // With 600x1200 free, the height 1080 asks for width 608, but widest is 540, so the window
    // becomes 540x960.
    if (width > widest) {
        width = widest;
        height = int(std::lround(width * 16.0 / 9.0));
    }
    // With 640x512 free, 259x461 grows to 360x640 and is then cut to 360x512.
    return onScreen(QSize(width, height).expandedTo(kMinimum), available);
}

std::optional<QSize> WindowSize::remembered(const UserDefaults &defaults)
{
    const std::optional<std::string> text = defaults.stringForKey(kKey);
    if (!text)
        return std::nullopt;
    // Five digits at most keep toInt() from overflowing; a zero side such as "0x600" matches and
    // is refused below.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(*text));
    if (!match.hasMatch())
        return std::nullopt;
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    if (size.isEmpty())
        return std::nullopt;
    return size;
}

void WindowSize::remember(UserDefaults &defaults, QSize size)
{
    if (size.isEmpty())
        return;
    defaults.setString(kKey,
                       QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
}
