/*
 * Maps pocket coordinates and raster cells onto the emulation picture and paints it. PictureLayout
 * fits the pocket's box into the picture, below a band of LineHeight rows. EmulationPicture paints
 * the tool's footprint as a disc whose pixels take the colour of the raster heights under it.
 * Plain helpers draw thick lines and filled ellipses. A footprint reads the raster through
 * per-column offsets rebuilt at each call and a 256-entry colour table built once in the
 * constructor; the helpers, the layout's box and footprint rows are clipped to the picture.
 */
#include "simulation/emulation_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace wb {
namespace {

std::int32_t RoundToInt32(double v) {
  // Rounds by RoundToInt64, then clamps, so a huge or far-off coordinate saturates at the int32
  // limits instead of wrapping.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(RoundToInt64(v), INT32_MIN, INT32_MAX));
}

void PutPixel(avi::Dib& picture, std::int32_t x, std::int32_t y, bgr::Color color) {
  if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) return;
  // Three bytes per pixel, written blue, green, red.
  std::uint8_t* p = picture.ScanLine(y) + 3 * std::size_t(x);
  p[0] = color.Blue();
  p[1] = color.Green();
  p[2] = color.Red();
}

}  // namespace

PictureLayout PictureLayout::Make(std::int32_t width, std::int32_t height, std::int32_t lineHeight,
                                  const RasterGeometry& box, double toolD) {
  PictureLayout l;
  l.Width = width;
  l.Height = height;
  l.LineHeight = lineHeight;
  const double w = width, h = height;
  // The scale that fits both spans, with the message band taken out of the height first. Example:
  // a 400 × 330 picture with band 30 and a 100 × 50 mm pocket gives min(4, 6) = 4 pixels per mm.
  l.Scale = std::min(w / box.SpanX, (h - lineHeight) / box.SpanY);
  // A zero span gives an infinite scale; the layout then keeps only its sizes and scale, so
  // callers must check ScaleValid before using the rest.
  if (!l.ScaleValid()) return l;
  const double s = l.Scale;
  l.OffX = (w - box.SpanX * s) / 2 - box.MinX * s;
  // Centres the box in both directions within the area under the band, with y flipped. Continuing
  // the example with MinY 0: OffY = 330 − (300 − 200)/2 = 280, so y = 50 mm lands on row 80, which
  // is 30 + 50.
  l.OffY = h - ((h - lineHeight) - box.SpanY * s) / 2 + box.MinY * s;
  // The box in pixels, clamped to the picture; the left edge takes one extra column.
  l.X0 = std::max(0, RoundToInt32(box.MinX * s + l.OffX) - 1);
  l.X1 = std::min(width, RoundToInt32(box.MaxX * s + l.OffX));
  l.Y0 = std::max(0, RoundToInt32(l.OffY - box.MaxY * s));
  l.Y1 = std::min(height, RoundToInt32(l.OffY - box.MinY * s));
  l.ToolDiameter = RoundToInt64(toolD * s);
  return l;
}

bool PictureLayout::ScaleValid() const { return Scale > 0 && std::isfinite(Scale); }

PicturePoint PictureLayout::ToPixel(double x, double y) const {
  return {RoundToInt32(x * Scale + OffX), RoundToInt32(OffY - y * Scale)};
}

PicturePoint PictureLayout::CellPlace(const RasterGeometry& raster, const Cell& cell) const {
  // Converts the cell index back to mm by (i − OffX)/K, then to pixels as ToPixel does.
  return {RoundToInt32((static_cast<double>(cell.i) - raster.OffX) / raster.K * Scale + OffX),
          RoundToInt32(OffY - (static_cast<double>(cell.j) - raster.OffY) / raster.K * Scale)};
}

PictureLayout::Box PictureLayout::PictureBox() const {
  // The result is an inclusive box: X1 and Y1 may equal Width or Height, so they are pulled back
  // to the last pixel.
  return {std::max(0, X0), std::max(0, Y0), std::min(Width - 1, X1), std::min(Height - 1, Y1)};
}

bgr::Color LevelColor(int level) {
  // Higher levels are darker: level 0 gives 255, and level 255 gives 255 − 191 = 64 on the one
  // nonzero channel.
  const auto blue = 255 - static_cast<int>(std::nearbyint(0.75 * level));
  return bgr::Color::FromChannels(0, 0, static_cast<std::uint8_t>(blue));
}

EmulationPicture::EmulationPicture(avi::Dib& picture, const PictureLayout& layout,
                                   std::int32_t toolCells)
    : picture_(picture),
      layout_(layout),
      toolCells_(toolCells),
      display_(static_cast<std::int32_t>(layout.ToolDiameter)) {
  pixels_.Attach(picture_);
  const std::int32_t nDd = display_.Size();
  source_.resize(nDd);
  columns_.resize(nDd);
  for (std::int32_t a = 0; a < nDd; ++a) {
    // Scales a display column into the tool's square of cells. Example: 20 display pixels over 10
    // cells map a = 7 to cell 3.
    source_[a] = static_cast<std::int32_t>(std::int64_t{a} * toolCells_ / nDd);
  }
  // Packed once, so each footprint pixel is one table lookup by height level; bits 24 to 31 stay
  // zero.
  for (int h = 0; h < 256; ++h) {
    // Bytes B, G, R in memory order.
    const bgr::Color c = LevelColor(h);
    blues_[h] =
        std::uint32_t{c.Blue()} | std::uint32_t{c.Green()} << 8 | std::uint32_t{c.Red()} << 16;
  }
}

PicturePoint EmulationPicture::MarkerCorner(PicturePoint place) const {
  // Half the display diameter, so the marker's square is centred on the place.
  const auto half = static_cast<std::int32_t>(layout_.ToolDiameter / 2);
  return {place.X - half, place.Y - half};
}

void EmulationPicture::PaintFootprint(const HeightRaster& raster, const Cell& step,
                                      PicturePoint place, const PicturePoint* next) {
  const std::int32_t nDd = display_.Size();
  const PicturePoint corner = MarkerCorner(place);
  // The footprint reads the tool's square of cells, whose corner lies half the tool's cells below
  // and left of the step.
  const std::int64_t i0 = step.i - toolCells_ / 2;
  const std::int64_t j0 = step.j - toolCells_ / 2;
  const auto rows = static_cast<std::int64_t>(raster.NY());
  // The raster column of each display column (−1 off the raster).
  for (std::int32_t a = 0; a < nDd; ++a) {
    const std::int64_t i = i0 + source_[a];
    columns_[a] =
        i >= 0 && i < raster.NX() ? static_cast<std::int64_t>(raster.ColumnOffset(i)) : -1;
  }
  const PicturePoint nextCorner = next ? MarkerCorner(*next) : PicturePoint{};
  const std::int32_t bFirst = std::max(0, -corner.Y);
  const std::int32_t bEnd = std::min(nDd, pixels_.Height - corner.Y);
  for (std::int32_t b = bFirst; b < bEnd; ++b) {
    // The disc is symmetric: its column runs are its row runs too.
    const std::int32_t aFirst = std::max(display_.Low(b), -corner.X);
    const std::int32_t aLast = std::min(display_.High(b), pixels_.Width - 1 - corner.X);
    if (aFirst > aLast) continue;
    const std::int32_t y = corner.Y + b;
    // Rows are taken from the far end because picture rows grow downward while raster rows grow
    // upward.
    const std::int64_t j = j0 + source_[nDd - 1 - b];
    // A null row (off the raster) paints white.
    const std::uint8_t* row = j >= 0 && j < rows ? raster.Data() + raster.RowOffset(j) : nullptr;
    // Without a next footprint, the whole run is painted.
    if (!next) {
      PaintFootprintRun(row, y, corner.X, aFirst, aLast);
      continue;
    }
    // The part of the row that the next footprint does not paint over: the row's run less
    // the next disc's run in the same picture row, at most two pieces.
    const std::int32_t nb = y - nextCorner.Y;
    std::int32_t coveredFirst = 1, coveredLast = 0;  // in this footprint's columns
    if (nb >= 0 && nb < nDd) {
      const std::int32_t shift = nextCorner.X - corner.X;
      // The next disc's run, clipped to the picture and shifted into this footprint's column
      // numbering.
      coveredFirst = std::max(display_.Low(nb), -nextCorner.X) + shift;
      coveredLast = std::min(display_.High(nb), pixels_.Width - 1 - nextCorner.X) + shift;
    }
    // The next disc has no run in this picture row, so the whole run is painted.
    if (coveredFirst > coveredLast) {
      PaintFootprintRun(row, y, corner.X, aFirst, aLast);
      continue;
    }
    // Pixels the next footprint will paint over are skipped here, since they would be overwritten
    // anyway.
    if (aFirst < coveredFirst) {
      PaintFootprintRun(row, y, corner.X, aFirst, std::min(aLast, coveredFirst - 1));
    }
    if (coveredLast < aLast) {
      PaintFootprintRun(row, y, corner.X, std::max(aFirst, coveredLast + 1), aLast);
    }
  }
}

void EmulationPicture::PaintFootprintRun(const std::uint8_t* row, std::int32_t y,
                                         std::int32_t cornerX, std::int32_t aFirst,
                                         std::int32_t aLast) {
  static constexpr std::uint32_t kWhite = 0xFFFFFF;
  std::uint8_t* p = pixels_.Row(y) + 3 * std::ptrdiff_t(cornerX + aFirst);
  if (!row) {
    // Off the raster: all three bytes of every pixel are set to white.
    std::memset(p, 0xFF, 3 * std::size_t(aLast - aFirst + 1));
    return;
  }
  // Four bytes at a time, the fourth overwritten by the next pixel; the last pixel of the
  // run gets its three bytes alone. Columns run monotonically, so a run whose ends lie on
  // the raster lies on it throughout.
  if (columns_[aFirst] >= 0 && columns_[aLast] >= 0) {
    for (std::int32_t a = aFirst; a < aLast; ++a, p += 3) {
      std::memcpy(p, &blues_[row[columns_[a]]], 4);
    }
  } else {
    for (std::int32_t a = aFirst; a < aLast; ++a, p += 3) {
      const std::int64_t column = columns_[a];
      std::memcpy(p, column >= 0 ? &blues_[row[column]] : &kWhite, 4);
    }
  }
  const std::int64_t column = columns_[aLast];
  std::memcpy(p, column >= 0 ? &blues_[row[column]] : &kWhite, 3);
}

void EmulationPicture::AddMark(PicturePoint corner) {
  // Only a repeat of the last corner is dropped; the same corner after a different one is kept.
  if (marks_.empty() || marks_.back() != corner) marks_.push_back(corner);
}

void DrawPlainLine(avi::Dib& picture, PicturePoint from, PicturePoint to, bgr::Color color,
                   int width) {
  // Square pen: width 3 puts one pixel before and one after the line pixel, while width 2 puts
  // none before and one after.
  const int before = (width - 1) / 2;
  auto plot = [&](std::int64_t x, std::int64_t y) {
    for (int dx = 0; dx < width; ++dx) {
      for (int dy = 0; dy < width; ++dy) {
        const std::int64_t px = x - before + dx, py = y - before + dy;
        if (px >= 0 && py >= 0 && px < picture.Width() && py < picture.Height()) {
          PutPixel(picture, static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), color);
        }
      }
    }
  };
  std::int64_t x = from.X, y = from.Y;
  const std::int64_t dx = std::llabs(std::int64_t{to.X} - x),
                     dy = -std::llabs(std::int64_t{to.Y} - y);
  const int sx = x < to.X ? 1 : -1, sy = y < to.Y ? 1 : -1;
  // A line far off the picture is not walked pixel by pixel.
  if (dx - dy > 4 * std::int64_t{picture.Width() + picture.Height()} + 64) return;
  std::int64_t error = dx + dy;
  // Bresenham's walk: error tracks the offset from the true line and steps x, y or both until the
  // end pixel is reached.
  while (true) {
    plot(x, y);
    if (x == to.X && y == to.Y) break;
    const std::int64_t e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y += sy;
    }
  }
}

void FillPlainEllipse(avi::Dib& picture, std::int32_t left, std::int32_t top, std::int32_t right,
                      std::int32_t bottom, bgr::Color color) {
  if (right < left || bottom < top) return;
  // The ellipse is inscribed in the box from left to right + 1 and from top to bottom + 1.
  const double rx = (double(right) - left + 1) / 2, ry = (double(bottom) - top + 1) / 2;
  const double cx = left + rx, cy = top + ry;
  const std::int32_t yFirst = std::max(top, 0), yLast = std::min(bottom, picture.Height() - 1);
  const std::int32_t xFirst = std::max(left, 0), xLast = std::min(right, picture.Width() - 1);
  for (std::int32_t y = yFirst; y <= yLast; ++y) {
    // Each pixel is tested at its centre. Example: left 0 and right 3 give rx 2 and cx 2, so
    // column 0 has u = −0.75.
    const double v = (y + 0.5 - cy) / ry;
    for (std::int32_t x = xFirst; x <= xLast; ++x) {
      const double u = (x + 0.5 - cx) / rx;
      if (u * u + v * v <= 1.0) PutPixel(picture, x, y, color);
    }
  }
}

}  // namespace wb
