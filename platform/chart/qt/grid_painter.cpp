// Colour grids. Large grids are reduced to the pixels they cover: each pixel shows the
// largest value of its cells (peaks stay visible, as lines keep their extremes). Grids
// whose cells are larger than a pixel are drawn cell by cell, smoothed when asked.

#include <QImage>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/chart/color_grid_series.h"
#include "platform/chart/qt/paint_parts.h"

namespace chart {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// For each of `count` output pixels starting at pixel `origin`, the cells [first, last]
// it covers on an axis mapping cell c to [ToPixel(c - 0.5), ToPixel(c + 0.5)].
void CellRanges(const AxisScale& s, int origin, int count, int cells, std::vector<int>& first,
                std::vector<int>& last) {
  first.resize(static_cast<std::size_t>(count));
  last.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    double a = s.ToValue(origin + i) + 0.5, b = s.ToValue(origin + i + 1) + 0.5;
    if (a > b) std::swap(a, b);
    auto f = static_cast<long long>(std::floor(a));
    auto l = static_cast<long long>(std::ceil(b)) - 1;
    if (l < f) l = f;
    f = std::clamp<long long>(f, 0, cells - 1);
    l = std::clamp<long long>(l, 0, cells - 1);
    first[static_cast<std::size_t>(i)] = static_cast<int>(f);
    last[static_cast<std::size_t>(i)] = static_cast<int>(l);
  }
}

template <class T>
void FoldColumn(std::span<const T> column, const std::vector<int>& rowFirst,
                const std::vector<int>& rowLast, std::vector<double>& acc) {
  for (std::size_t r = 0; r < acc.size(); ++r) {
    double m = acc[r];
    for (int z = rowFirst[r]; z <= rowLast[r]; ++z) {
      const double v = column[static_cast<std::size_t>(z)];
      if (v > m || (std::isnan(m) && !std::isnan(v))) m = v;
    }
    acc[r] = m;
  }
}

std::vector<QRgb> PaletteTable(const Palette& p) {
  std::vector<QRgb> table;
  for (const Color& c : p.colors) table.push_back(qRgb(c.r, c.g, c.b));
  return table;
}

// The grid reduced to a target rectangle of the screen (2-D pixels).
QImage ReduceToPixels(const ColorGridSeries& grid, const Palette& palette, const AxisScale& h,
                      const AxisScale& v, const QRect& target) {
  QImage image(target.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const std::vector<QRgb> table = PaletteTable(palette);
  // Rows are reached through one pointer: no accessor of the image per cell.
  QRgb* bits = reinterpret_cast<QRgb*>(image.bits());
  const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  std::vector<int> colFirst, colLast, rowFirst, rowLast;
  CellRanges(h, target.x(), target.width(), grid.NumXValues(), colFirst, colLast);
  CellRanges(v, target.y(), target.height(), grid.NumZValues(), rowFirst, rowLast);
  std::vector<double> acc(static_cast<std::size_t>(target.height()));
  for (int ox = 0; ox < target.width(); ++ox) {
    std::fill(acc.begin(), acc.end(), kNaN);
    for (int x = colFirst[static_cast<std::size_t>(ox)]; x <= colLast[static_cast<std::size_t>(ox)];
         ++x) {
      if (grid.SinglePrecision()) {
        FoldColumn(grid.SingleColumn(x), rowFirst, rowLast, acc);
      } else {
        FoldColumn(grid.DoubleColumn(x), rowFirst, rowLast, acc);
      }
    }
    QRgb* out = bits + ox;
    for (int oy = 0; oy < target.height(); ++oy, out += stride) {
      const double value = acc[static_cast<std::size_t>(oy)];
      if (!std::isnan(value)) *out = table[palette.IndexOf(value)];
    }
  }
  return image;
}

// One pixel per visible cell, oriented as on the screen; `cells` receives the cell range.
QImage CellImage(const ColorGridSeries& grid, const Palette& palette, const AxisScale& h,
                 const AxisScale& v, int x0, int x1, int z0, int z1) {
  const int w = x1 - x0 + 1, hgt = z1 - z0 + 1;
  QImage image(w, hgt, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const std::vector<QRgb> table = PaletteTable(palette);
  QRgb* bits = reinterpret_cast<QRgb*>(image.bits());
  const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  const bool flipX = h.endPixel < h.startPixel;
  const bool flipZ = v.endPixel > v.startPixel;  // screen y grows downwards
  for (int x = x0; x <= x1; ++x) {
    const int col = flipX ? x1 - x : x - x0;
    for (int z = z0; z <= z1; ++z) {
      const double value = grid.Value(x, z);
      if (std::isnan(value)) continue;
      const int row = flipZ ? z - z0 : z1 - z;
      bits[row * stride + col] = table[palette.IndexOf(value)];
    }
  }
  return image;
}

// The last pictures made of grids. A chart is repainted whenever anything on it changes
// (a path series grows lap by lap), while its grid mostly stays as it was: the picture of
// an unchanged grid on unchanged axes is taken again instead of being made anew.
class GridPictures {
 public:
  template <class Make>
  QImage Get(const ColorGridSeries& grid, const Palette& palette, const AxisScale& h,
             const AxisScale& v, const std::array<int, 5>& area, Make make) {
    Key key{grid.Serial(), grid.Revision(), palette, h, v, area};
    for (Entry& e : entries_) {
      if (e.key == key) return e.image;
    }
    Entry& slot = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    slot.key = std::move(key);
    slot.image = make();
    return slot.image;
  }

 private:
  struct Key {
    std::uint64_t serial = 0, revision = 0;
    Palette palette;
    AxisScale h, v;
    std::array<int, 5> area{};  // picture kind (0 pixels, 1 cells) and its extent
    bool operator==(const Key& o) const {
      return serial == o.serial && revision == o.revision && palette == o.palette && Same(h, o.h) &&
             Same(v, o.v) && area == o.area;
    }
    static bool Same(const AxisScale& a, const AxisScale& b) {
      return a.min == b.min && a.max == b.max && a.startPixel == b.startPixel &&
             a.endPixel == b.endPixel;
    }
  };
  struct Entry {
    Key key;
    QImage image;
  };
  std::array<Entry, 4> entries_;
  std::size_t next_ = 0;
};

GridPictures& Pictures() {
  thread_local GridPictures pictures;
  return pictures;
}

}  // namespace

void PaintColorGrid(const PaintContext& ctx, const Series& series) {
  const auto& grid = static_cast<const ColorGridSeries&>(series);
  if (grid.NumXValues() == 0 || grid.NumZValues() == 0) return;
  const AxisScale& h = ctx.ScaleOf(HorizontalAxisOf(ctx.chart, grid));
  const AxisScale& v = ctx.ScaleOf(VerticalAxisOf(ctx.chart, grid));
  const Rect& plot = ctx.layout.plot;
  const double gx0 = h.ToPixel(-0.5), gx1 = h.ToPixel(grid.NumXValues() - 0.5);
  const double gy0 = v.ToPixel(-0.5), gy1 = v.ToPixel(grid.NumZValues() - 0.5);
  if (!std::isfinite(gx0 + gx1 + gy0 + gy1)) return;
  const QRectF gridRect = QRectF(QPointF(gx0, gy0), QPointF(gx1, gy1)).normalized();
  const QRect target = gridRect.intersected(QRectF(plot.x, plot.y, plot.w, plot.h))
                           .toAlignedRect()
                           .intersected(QRect(plot.x, plot.y, plot.w, plot.h));
  if (target.isEmpty()) return;

  QPainter& p = ctx.painter;
  if (ctx.View3D()) {
    // Drawn on the front face of the box.
    const QPolygonF from(QRectF(plot.x, plot.y, plot.w, plot.h));
    const QPolygonF to({ctx.Box(plot.x, plot.y), ctx.Box(plot.Right(), plot.y),
                        ctx.Box(plot.Right(), plot.Bottom()), ctx.Box(plot.x, plot.Bottom())});
    QTransform t;
    if (QTransform::quadToQuad(from, to, t)) p.setTransform(t, true);
  } else {
    p.setClipRect(QRect(plot.x, plot.y, plot.w, plot.h));
  }
  const double cellW = gridRect.width() / grid.NumXValues();
  const double cellH = gridRect.height() / grid.NumZValues();
  if (grid.Smoothing() && cellW >= 1 && cellH >= 1) {
    // Visible cells only, stretched with smoothing.
    auto cellOf = [](const AxisScale& s, double pixel, int cells) {
      return std::clamp(static_cast<int>(std::floor(s.ToValue(pixel) + 0.5)), 0, cells - 1);
    };
    int x0 = cellOf(h, target.left(), grid.NumXValues()),
        x1 = cellOf(h, target.right() + 1, grid.NumXValues());
    int z0 = cellOf(v, target.top(), grid.NumZValues()),
        z1 = cellOf(v, target.bottom() + 1, grid.NumZValues());
    if (x0 > x1) std::swap(x0, x1);
    if (z0 > z1) std::swap(z0, z1);
    const Palette palette = grid.MakePalette();
    const QImage image = Pictures().Get(grid, palette, h, v, {1, x0, x1, z0, z1}, [&] {
      return CellImage(grid, palette, h, v, x0, x1, z0, z1);
    });
    const QRectF dest = QRectF(QPointF(h.ToPixel(x0 - 0.5), v.ToPixel(z0 - 0.5)),
                               QPointF(h.ToPixel(x1 + 0.5), v.ToPixel(z1 + 0.5)))
                            .normalized();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(dest, image);
    return;
  }
  const Palette palette = grid.MakePalette();
  const std::array<int, 5> area{0, target.x(), target.y(), target.width(), target.height()};
  p.drawImage(target.topLeft(), Pictures().Get(grid, palette, h, v, area, [&] {
    return ReduceToPixels(grid, palette, h, v, target);
  }));
}

}  // namespace chart
