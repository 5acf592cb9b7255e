/*
 * Draws the 16 × 16 ARGB images for a tree's states. These are: not calculated, pocket stages,
 * running, failed stage, no record, all done, one image per strategy row and stage, and CNC
 * export. A private Canvas sets pixels into a transparent bitmap and clips anything off the edge.
 * Helpers on top of it draw stage pips, strategy glyphs and an hourglass. TreeIcon picks a drawing
 * by index, and FillTreeIcons adds TreeIcon(i) for each i from 0 below kTreeIconCount, in order.
 * An index that matches no branch gives a fully transparent image.
 */
#include "app/controls/tree_icons.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace wb {
namespace {

constexpr int kSize = 16;
constexpr std::uint32_t kClear = 0x00000000;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kGrey = 0xFF808080;
constexpr std::uint32_t kLightGrey = 0xFFC8C8C8;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFD01818;
constexpr std::uint32_t kGreen = 0xFF18A030;
constexpr std::uint32_t kHostInk = 0xFF1848C0;    // the host's strategies
constexpr std::uint32_t kNeuralInk = 0xFF9020B0;  // the network's strategies
constexpr std::uint32_t kSand = 0xFFE0B040;

class Canvas {
 public:
  // Starts with 256 pixels of kClear, stored row by row at y * kSize + x.
  Canvas() { bitmap_.width = bitmap_.height = kSize, bitmap_.argb.assign(kSize * kSize, kClear); }

  void Dot(int x, int y, std::uint32_t c) {
    // Silently drops points outside 0..15. Glyphs can therefore touch or cross the edge, and
    // Circle can test every pixel, without their own checks.
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    bitmap_.argb[static_cast<std::size_t>(y * kSize + x)] = c;
  }
  void Line(int x0, int y0, int x1, int y1, std::uint32_t c) {
    // Takes n + 1 evenly spaced samples, where n is the longer axis span, and rounds each one.
    // Line(2, 2, 13, 2) gives n = 11 and 12 dots. When both ends are the same point, n = 0 and a
    // single dot is drawn.
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) {
      const double t = n == 0 ? 0.0 : static_cast<double>(i) / n;
      Dot(static_cast<int>(std::lround(x0 + t * (x1 - x0))),
          static_cast<int>(std::lround(y0 + t * (y1 - y0))), c);
    }
  }
  void Fill(int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) Dot(x, y, c);
    }
  }
  void Frame(int x0, int y0, int x1, int y1, std::uint32_t c) {
    Line(x0, y0, x1, y0, c);
    Line(x0, y1, x1, y1, c);
    Line(x0, y0, x0, y1, c);
    Line(x1, y0, x1, y1, c);
  }
  // A circle of radius r around (cx, cy), outline or filled.
  void Circle(double cx, double cy, double r, std::uint32_t c, bool filled = false) {
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const double d = std::hypot(x - cx, y - cy);
        // Outline mode sets pixels whose distance lies within 0.6 of r. Fill mode adds 0.2 to r to
        // round out the edge. For r = 5.5 around (7.5, 7.5), pixel (13, 7) has d ≈ 5.52 and is
        // drawn.
        if (filled ? d <= r + 0.2 : std::abs(d - r) < 0.6) Dot(x, y, c);
      }
    }
  }
  // Moves the drawn bitmap out. TreeIcon calls it once, after all drawing.
  vcl::Bitmap Take() { return std::move(bitmap_); }

 private:
  vcl::Bitmap bitmap_;
};

// Stage pips along the bottom: s of three filled.
void StageDots(Canvas& c, int stage, std::uint32_t ink) {
  // Three 3 × 3 pips at x = 4, 8 and 12 on rows 13–15. For stage 2, the pips at 4 and 8 are filled
  // with ink and the pip at 12 is outlined in light grey.
  for (int i = 0; i < 3; ++i) {
    const int x = 4 + 4 * i;
    if (i < stage) {
      c.Fill(x, 13, x + 2, 15, ink);
    } else {
      c.Frame(x, 13, x + 2, 15, kLightGrey);
    }
  }
}

// The glyph of strategy row r in the upper 12 rows.
void StrategyGlyph(Canvas& c, int row, std::uint32_t ink) {
  switch (row) {
    case 0:  // zig: parallel passes, all one way
      for (int y = 2; y <= 10; y += 4) {
        c.Line(2, y, 12, y, ink);
        c.Line(12, y, 10, y - 2, ink);
      }
      break;
    case 1:  // zig-zag: passes joined end to end
      c.Line(2, 2, 13, 2, ink);
      c.Line(13, 2, 13, 6, ink);
      c.Line(13, 6, 2, 6, ink);
      c.Line(2, 6, 2, 10, ink);
      c.Line(2, 10, 13, 10, ink);
      break;
    case 2:  // offset outwards: nested boxes with an arrow out
      c.Frame(1, 1, 13, 11, ink);
      c.Frame(5, 4, 9, 8, ink);
      c.Line(10, 6, 14, 6, ink);
      c.Line(14, 6, 12, 4, ink);
      break;
    case 3:  // offset inwards: nested boxes with an arrow in
      c.Frame(1, 1, 13, 11, ink);
      c.Frame(5, 4, 9, 8, ink);
      c.Line(14, 6, 10, 6, ink);
      c.Line(10, 6, 12, 4, ink);
      break;
    case 4:  // loop: a pass that returns along the wall
      c.Circle(7.5, 6, 4.5, ink);
      c.Fill(7, 5, 8, 7, ink);
      break;
    case 5:  // trochoid: a chain of loops
      for (int i = 0; i < 3; ++i) c.Circle(3.5 + 4 * i, 6, 2.5, ink);
      break;
    case 6:    // network spiral, constant step
    case 7: {  // network spiral, growing step
      double a = 0;
      double px = 7.5, py = 6;
      // The angle steps by 0.25 per pass. The loop stops once the radius passes 5.8, which keeps
      // the spiral roughly within the glyph area. Row 6 (r = 0.55a) stops at a = 10.75, after 42
      // segments. Row 7 stops at a = 7 (r ≈ 6.02), after 27 segments. The first segment starts
      // from the centre.
      for (int i = 0; i < 60; ++i) {
        a += 0.25;
        const double r = row == 6 ? 0.55 * a : 0.08 * a * a + 0.3 * a;
        if (r > 5.8) break;
        const double x = 7.5 + r * std::cos(a), y = 6 + r * std::sin(a);
        c.Line(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)),
               static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), ink);
        px = x, py = y;
      }
      break;
    }
    default:  // network offset: rings around a centre line
      c.Frame(1, 1, 14, 11, ink);
      c.Frame(4, 4, 11, 8, ink);
      c.Line(6, 6, 9, 6, ink);
      break;
  }
}

void Hourglass(Canvas& c, std::uint32_t tint) {
  c.Line(3, 1, 12, 1, kBlack);
  c.Line(3, 14, 12, 14, kBlack);
  c.Line(4, 2, 11, 13, kBlack);
  c.Line(11, 2, 4, 13, kBlack);
  c.Fill(6, 3, 9, 4, kSand);
  c.Fill(7, 5, 8, 6, kSand);
  c.Fill(5, 11, 10, 12, kSand);
  // The tint tells which stage runs.
  c.Fill(0, 6, 2, 9, tint);
  c.Fill(13, 6, 15, 9, tint);
}

}  // namespace

vcl::Bitmap TreeIcon(int index) {
  Canvas c;
  if (index == kIconNotCalculated) {
    c.Circle(7.5, 7.5, 5.5, kGrey);
  } else if (index == kIconPocketStage1 || index == kIconPocketStage1 + 1) {
    c.Frame(1, 1, 14, 14, kHostInk);
    for (int i = 0; i < 3; ++i) {
      const int y = 3 + 4 * i;
      if (i < index) {
        c.Fill(3, y, 12, y + 2, kGreen);
      } else {
        c.Frame(3, y, 12, y + 2, kLightGrey);
      }
    }
  } else if (index >= kIconRunningToolPath && index <= kIconRunningDeflection) {
    const std::uint32_t tints[] = {kHostInk, 0xFFE07010, kNeuralInk};
    // The tint is chosen by the index's offset from kIconRunningToolPath.
    Hourglass(c, tints[index - kIconRunningToolPath]);
  } else if (index >= kIconFailedStage1 && index <= kIconFailedStage1 + 2) {
    // Each diagonal is drawn twice, one pixel apart, for a two-pixel-wide cross.
    c.Line(2, 1, 12, 11, kRed);
    c.Line(3, 1, 13, 11, kRed);
    c.Line(12, 1, 2, 11, kRed);
    c.Line(13, 1, 3, 11, kRed);
    // The pip count is the offset plus one, so kIconFailedStage1 + 1 shows two red pips.
    StageDots(c, index - kIconFailedStage1 + 1, kRed);
  } else if (index == kIconNoRecord) {
    // A dotted border: pixels 1, 4, 7, 10 and 13 along rows 1 and 14 and along columns 1 and 14.
    for (int i = 1; i < 15; i += 3) {
      c.Dot(i, 1, kGrey), c.Dot(i, 14, kGrey), c.Dot(1, i, kGrey), c.Dot(14, i, kGrey);
    }
    c.Line(5, 4, 10, 4, kBlack);
    c.Line(10, 4, 10, 7, kBlack);
    c.Line(10, 7, 8, 8, kBlack);
    c.Line(8, 8, 8, 9, kBlack);
    c.Dot(8, 11, kBlack);
  } else if (index == kIconAllDone) {
    // A filled green disc with a two-pixel white tick on top.
    c.Circle(7.5, 7.5, 7, kGreen, true);
    c.Line(4, 8, 7, 11, kWhite);
    c.Line(4, 7, 7, 10, kWhite);
    c.Line(7, 11, 12, 4, kWhite);
    c.Line(7, 10, 12, 3, kWhite);
  } else if (index >= StrategyIcon(0, 1) && index < kIconCncExport) {
    // Three icons per strategy row, one per stage. An offset of 7 gives row 2, stage 2. Rows 6 and
    // above use the network ink.
    const int row = (index - StrategyIcon(0, 1)) / 3;
    const int stage = (index - StrategyIcon(0, 1)) % 3 + 1;
    StrategyGlyph(c, row, row >= 6 ? kNeuralInk : kHostInk);
    StageDots(c, stage, kGreen);
  } else if (index == kIconCncExport) {
    c.Fill(2, 1, 10, 14, kWhite);
    c.Frame(2, 1, 10, 14, kBlack);
    for (int y = 4; y <= 11; y += 3) c.Line(4, y, 8, y, kGrey);
    c.Line(9, 8, 15, 8, kHostInk);
    c.Line(15, 8, 12, 5, kHostInk);
    c.Line(15, 8, 12, 11, kHostInk);
  }
  return c.Take();
}

void FillTreeIcons(vcl::ImageList& list) {
  // Adds the images in index order, so the image added i-th is TreeIcon(i).
  for (int i = 0; i < kTreeIconCount; ++i) list.Add(TreeIcon(i));
}

}  // namespace wb
