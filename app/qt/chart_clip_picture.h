#pragma once
// Pictures of charts for clips: the chart drawn as on screen, at its own size and on its own
// background, into a bitmap the frames copy from.

#include <QImage>

#include "app/clips/avi_clip.h"
#include "platform/chart/chart.h"

namespace wb {

class ChartClipPicture : public ClipPicture {
 public:
  explicit ChartClipPicture(const chart::Chart& chart) : chart_(chart) {}
  // Null while the chart has no area.
  const avi::Dib* Take() override;

 private:
  const chart::Chart& chart_;
  avi::Dib picture_;  // kept between frames while the chart keeps its size
};

// A clip's canvas (32 bits, rows top-down) as an image on the same memory, for drawing
// over frames with QPainter.
QImage WrapClipCanvas(avi::Dib& canvas);

}  // namespace wb
