/*
 * Draws a chart into a 32-bit top-down bitmap that is kept for clip frames. It also wraps such a
 * bitmap as a QImage over the same memory, so QPainter draws straight into the bitmap.
 */
#include "app/qt/chart_clip_picture.h"

#include <QPainter>
#include <stdexcept>

#include "platform/chart/qt/chart_painter.h"

namespace wb {

const avi::Dib* ChartClipPicture::Take() {
  const int width = chart_.Width(), height = chart_.Height();
  if (width <= 0 || height <= 0) return nullptr;
  // The bitmap is made again only when the chart's size changes; otherwise each frame paints over
  // the same memory.
  if (picture_.Width() != width || picture_.Height() != height)
    picture_ = avi::Dib(width, height, avi::PixelFormat::Bits32, avi::RowOrder::TopDown);
  QImage image = WrapClipCanvas(picture_);
  QPainter painter(&image);
  chart::PaintChart(chart_, painter, width, height);
  return &picture_;
}

QImage WrapClipCanvas(avi::Dib& canvas) {
  if (canvas.Format() != avi::PixelFormat::Bits32 || canvas.Order() != avi::RowOrder::TopDown)
    throw std::invalid_argument("a clip canvas is a top-down 32-bit bitmap");
  return QImage(canvas.Bits().data(), canvas.Width(), canvas.Height(), canvas.Stride(),
                QImage::Format_RGB32);
}

}  // namespace wb
