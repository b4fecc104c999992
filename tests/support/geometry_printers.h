#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <ostream>

// How GoogleTest prints Qt's geometry in failure messages: "(x, y) w × h" rather than the
// objects' bytes. Found by argument-dependent lookup, so they live in the global namespace.
inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << "(" << rect.x() << ", " << rect.y() << ") " << rect.width() << " × " << rect.height();
}

inline void PrintTo(const QRectF &rect, std::ostream *out)
{
    *out << "(" << rect.x() << ", " << rect.y() << ") " << rect.width() << " × " << rect.height();
}

inline void PrintTo(const QPointF &point, std::ostream *out)
{
    *out << "(" << point.x() << ", " << point.y() << ")";
}

inline void PrintTo(const QSize &size, std::ostream *out)
{
    *out << size.width() << " × " << size.height();
}
