/*
 * Converts the chart model's fonts and pens to Qt ones and measures text for layout with Qt font
 * metrics, kept per distinct font. TextWidth and LineHeight both go through Metrics, which finds
 * or builds the metrics.
 */
#include "platform/chart/qt/qt_support.h"

#include <cmath>

namespace chart {

QFont ToQFont(const Font& font) {
  QFont f(ToQString(font.family));
  f.setPixelSize(FontPixelSize(font));
  f.setBold(font.bold);
  f.setItalic(font.italic);
  return f;
}

QPen ToQPen(const Pen& pen, Color color) {
  QPen p(ToQColor(color));
  p.setWidth(pen.width);
  switch (pen.style) {
    case PenStyle::Solid:
      p.setStyle(Qt::SolidLine);
      break;
    case PenStyle::Dash:
      p.setStyle(Qt::DashLine);
      break;
    case PenStyle::Dot:
      p.setStyle(Qt::DotLine);
      break;
    case PenStyle::DashDot:
      p.setStyle(Qt::DashDotLine);
      break;
  }
  // An invisible pen overrides the style the switch chose, so it draws nothing.
  if (!pen.visible) p.setStyle(Qt::NoPen);
  p.setCapStyle(pen.roundEnds ? Qt::RoundCap : Qt::FlatCap);
  p.setJoinStyle(pen.roundEnds ? Qt::RoundJoin : Qt::MiterJoin);
  return p;
}

const QFontMetricsF& QtTextMeasurer::Metrics(const Font& font) const {
  // Only family, size, bold and italic are compared; fonts equal in these share one entry.
  for (const auto& [f, m] : cache_) {
    if (f.family == font.family && f.size == font.size && f.bold == font.bold &&
        f.italic == font.italic) {
      return m;
    }
  }
  // A deque keeps earlier entries in place on append, so references returned before stay valid.
  cache_.emplace_back(font, QFontMetricsF(ToQFont(font)));
  return cache_.back().second;
}

int QtTextMeasurer::TextWidth(const Font& font, std::string_view text) const {
  return static_cast<int>(std::ceil(Metrics(font).horizontalAdvance(ToQString(text))));
}

int QtTextMeasurer::LineHeight(const Font& font) const {
  return static_cast<int>(std::ceil(Metrics(font).height()));
}

}  // namespace chart
