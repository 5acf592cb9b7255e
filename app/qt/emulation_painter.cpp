/*
 * Draws the overlays of the emulation picture. Each call wraps the picture's 24-bit memory as a
 * QImage and paints on it with a QPainter that ends when the call returns, so the bitmap changes
 * in place. DrawToolMarker instead draws on a painter the caller supplies.
 */
#include "app/qt/emulation_painter.h"

#include <QFontMetrics>
#include <QString>
#include <stdexcept>

#include "app/pipeline/tool_marker_look.h"
#include "app/qt/shape_brush.h"

namespace wb {
namespace {

// Each channel is read by name, so the colour does not depend on how bgr::Color stores its bytes.
QColor ToQColor(bgr::Color c) { return QColor(c.Red(), c.Green(), c.Blue()); }

}  // namespace

int EmulationPainter::LineHeight() const {
  return QFontMetrics(font_).boundingRect(QStringLiteral("!")).height() + 3;
}

QImage EmulationPainter::Wrap(avi::Dib& picture) {
  if (picture.BitCount() != 24 || picture.Order() != avi::RowOrder::TopDown) {
    throw std::invalid_argument("the emulation picture is a top-down 24-bit bitmap");
  }
  // Format_BGR888 matches the blue, green, red byte order of a 24-bit bitmap. The stride is passed
  // on so that padded rows line up.
  return QImage(picture.Bits().data(), picture.Width(), picture.Height(), picture.Stride(),
                QImage::Format_BGR888);
}

void EmulationPainter::DrawContour(avi::Dib& picture, const PictureLayout& layout,
                                   std::span<const ContourSegment> contour, int penWidth) const {
  QImage image = Wrap(picture);
  QPainter painter(&image);
  painter.setPen(QPen(ToQColor(bgr::kWhite), penWidth));
  for (const ContourSegment& s : contour) {
    // The layout turns the contour's model coordinates into picture pixels.
    const PicturePoint a = layout.ToPixel(s.X1, s.Y1), b = layout.ToPixel(s.X2, s.Y2);
    painter.drawLine(a.X, a.Y, b.X, b.Y);
  }
}

void EmulationPainter::DrawWarning(avi::Dib& picture, std::string_view text, int y) const {
  QImage image = Wrap(picture);
  QPainter painter(&image);
  painter.setFont(font_);
  const QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QFontMetrics metrics(font_);
  const QRect box(0, 0, metrics.horizontalAdvance(line), metrics.height());
  // The text starts at half the spare width: a 100-pixel line on a 640-pixel picture starts at x
  // 270.
  const QRect at = box.translated((picture.Width() - box.width()) / 2, y);
  painter.fillRect(at, ToQColor(bgr::kYellow));
  painter.setPen(ToQColor(bgr::kRed));
  painter.drawText(at, ::Qt::AlignLeft | ::Qt::AlignTop, line);
}

void EmulationPainter::PaintOverloadMarks(avi::Dib& picture, std::span<const PicturePoint> marks,
                                          int size) const {
  // With no marks, or a size of 0 or less, the picture is never wrapped or painted.
  if (marks.empty() || size <= 0) return;
  QImage image = Wrap(picture);
  QPainter painter(&image);
  painter.setPen(ToQColor(bgr::kRed));
  painter.setBrush(ToQColor(bgr::kRed));
  for (const PicturePoint& m : marks) painter.drawEllipse(m.X, m.Y, size - 1, size - 1);
}

void EmulationPainter::DrawToolMarker(QPainter& painter, const ToolMarker& marker, int dx, int dy) {
  if (!marker.Visible || marker.Size <= 0) return;
  const ToolMarkerLook look = ToolMarkerLookOf(marker.State);
  // A default QPalette resolves any palette-based colours of the look, since no widget palette is
  // available here.
  const QPalette palette;
  painter.setPen(QPen(qtview::ToQColor(look.Pen, palette), 2));
  painter.setBrush(ToQBrush(look.Brush, palette));
  painter.drawEllipse(marker.Left + dx, marker.Top + dy, marker.Size - 1, marker.Size - 1);
}

}  // namespace wb
