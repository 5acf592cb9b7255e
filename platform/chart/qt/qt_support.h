#pragma once
// Conversions between the chart model and Qt, and the Qt text measurer.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <QString>
#include <deque>
#include <string_view>

#include "platform/chart/layout.h"

namespace chart {

inline QColor ToQColor(Color c) {
  return c.IsNone() ? QColor(Qt::transparent) : QColor(c.r, c.g, c.b);
}
inline Color FromQColor(const QColor& c) {
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue()), static_cast<std::uint8_t>(c.alpha() ? 255 : 0)};
}
inline QString ToQString(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QFont ToQFont(const Font& font);
// A pen of the given colour with the model pen's width, style and ends (width 0 is a
// hairline).
QPen ToQPen(const Pen& pen, Color color);

// Measures with Qt's font metrics; keeps the metrics of the fonts it has seen.
class QtTextMeasurer : public TextMeasurer {
 public:
  int TextWidth(const Font& font, std::string_view text) const override;
  int LineHeight(const Font& font) const override;
  const QFontMetricsF& Metrics(const Font& font) const;

 private:
  mutable std::deque<std::pair<Font, QFontMetricsF>> cache_;  // stable references
};

}  // namespace chart
