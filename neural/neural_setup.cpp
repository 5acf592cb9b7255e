#include "neural/neural_setup.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "model/settings/run_limits.h"
#include "neural/neural_texts.h"
#include "platform/text/format.h"

namespace wb {
namespace {

namespace msg = neural_text;

// Largest cell count along one axis that later products (cells times r, squared sizes)
// still hold without overflow.
constexpr double kMaxCells = 1 << 30;

bool Fits(double value, double limit) { return std::isfinite(value) && value < limit; }

// The side of the smallest layer whose cells hold a radius of `cells` (below 1) at this
// k: Round(2^(Ceil(Log2(1 / cells)) + k)). Empty when that is no integer a message can
// show: a radius that small means a tool far too small for the pocket.
std::optional<std::int64_t> LayerSideFor(double cells, std::int32_t k) {
  const double side = RoundHalfEven(std::pow(2.0, std::ceil(std::log2(1 / cells)) + k));
  if (!Fits(side, 2147483648.0)) return std::nullopt;
  return static_cast<std::int64_t>(side);
}

}  // namespace

bool DeriveNeuralValues(const NeuralInput& input, NeuralDerived& d, std::string& error) {
  const TPocketData& pocket = input.Pocket;
  auto fail = [&](std::string_view pattern, std::initializer_list<text::FormatArg> args = {}) {
    error = text::FormatArgs(pattern, std::span(args.begin(), args.size()));
    return false;
  };
  d = NeuralDerived{};
  const double D = pocket.ToolD;

  // The network box, the floor, the height to machine and the axial depth.
  if (input.Contour.empty()) return fail(msg::kNoContour);
  double minX = input.Contour.front().X1, maxX = minX;
  double minY = input.Contour.front().Y1, maxY = minY;
  double minZ = input.Contour.front().Z1;
  bool finite = true;
  for (const ContourSegment& s : input.Contour) {
    for (double v : {s.X1, s.Y1, s.Z1, s.X2, s.Y2, s.Z2}) finite = finite && std::isfinite(v);
    minX = std::min({minX, s.X1, s.X2});
    maxX = std::max({maxX, s.X1, s.X2});
    minY = std::min({minY, s.Y1, s.Y2});
    maxY = std::max({maxY, s.Y1, s.Y2});
    minZ = std::min({minZ, s.Z1, s.Z2});
  }
  if (!finite) minX = maxX = minY = maxY = minZ = std::nan("");  // fails on the scale
  const double margin = pocket.FloorRadius + 2 * input.Epsilon + 2;
  d.xmin = minX - margin;
  d.xmax = maxX + margin;
  d.ymin = minY - margin;
  d.ymax = maxY + margin;
  d.W = d.xmax - d.xmin;
  d.H = d.ymax - d.ymin;
  d.zFloor = minZ;
  d.total = pocket.Depth + pocket.SafetyDistance;
  d.Ap = pocket.CutDepth * D / 100;
  if (!(d.Ap > 0)) return fail(msg::kAxialDepth, {d.Ap});

  // Levels and the layer-1 scale.
  const double levels = std::ceil(d.total / d.Ap);
  d.hLevel = d.total / levels;
  if (input.Layer1SizeIndex < 0 || input.Layer1SizeIndex > 6 || input.Layer2SizeIndex < 0 ||
      input.Layer2SizeIndex > 4) {
    return fail(msg::kLayerIndex);
  }
  d.k1 = input.Layer1SizeIndex + 6;
  d.k2 = std::max(input.Layer2SizeIndex + 8, d.k1);
  d.s1 = std::sqrt(std::pow(4.0, d.k1) / (d.W * d.H));
  if (!(d.s1 > 0)) return fail(msg::kLayer1Scale, {d.s1});

  // Layer 1 and the layer-2 scale. The sizes stay real numbers until the degenerate
  // inputs have been ruled out below, so that a box turned inside out by a negative Epsilon
  // still meets the Epsilon check in its place.
  const double cellsX = d.W * d.s1, cellsY = d.H * d.s1;
  const double nx1 = RoundHalfEven(cellsX), ny1 = RoundHalfEven(cellsY);
  d.offX1 = (nx1 - cellsX) / 2 - d.xmin * d.s1;
  d.offY1 = (ny1 - cellsY) / 2 - d.ymin * d.s1;
  d.r = static_cast<std::int32_t>(RoundHalfEven(std::pow(2.0, d.k2 - d.k1)));
  d.s2 = d.r * d.s1;
  if (!(d.s2 > 0)) return fail(msg::kLayer2Scale, {d.s2});

  // Layer 2.
  const double nx2 = (nx1 - 1) * d.r + 1, ny2 = (ny1 - 1) * d.r + 1;
  d.offX2 = d.r * d.offX1;
  d.offY2 = d.r * d.offY1;
  if (!(D > 0)) return fail(msg::kToolDiameter, {D});

  // Radial step, approximation error, engage angle.
  if (!(pocket.CutStep > 0)) return fail(msg::kCutStep, {std::int64_t(pocket.CutStep)});
  if (!(input.Epsilon > 0)) return fail(msg::kEpsilon, {input.Epsilon});
  d.engageAngle = pocket.EngagesAngle * std::numbers::pi / 180;
  if (!(std::sin(d.engageAngle) > 0)) {
    return fail(msg::kEngageAngle, {std::int64_t(pocket.EngagesAngle)});
  }

  // Tool and engage-zone radii on layer 1.
  d.R = 0.5 * D;
  d.R1 = d.R * d.s1;
  d.Rp = D / 3;
  d.Rp1 = d.Rp * d.s1;
  if (pocket.CutStep <= 25) {
    d.kstep = 0.5;
  } else if (pocket.CutStep >= 65) {
    d.kstep = 4.0 / 7.0;
  } else {
    d.kstep = pocket.CutStep / 560.0 + 51.0 / 112.0;
  }
  d.Rw = 2 / d.s2 < pocket.SafetyDistance ? 0.5 * D + pocket.SafetyDistance : 0.5 * D + 2 / d.s2;
  const double m = std::min(d.R1, d.Rp1);
  if (!(m > 0)) return fail(msg::kRadiusScales);
  if (m < 1) {
    const std::optional<std::int64_t> s = LayerSideFor(m, d.k1);
    if (!s) return fail(msg::kToolTooSmall, {D});
    return fail(msg::kLayer1TooSmall, {D, std::int64_t(pocket.CutStep), *s, *s});
  }

  // The radial step on layer 2.
  d.Ae = pocket.CutStep * D / 100;
  d.Ae2 = d.Ae * d.s2;
  if (!(d.Ae > 0) || !(d.Ae2 > 0)) return fail(msg::kStepScale);
  if (d.Ae2 < 1) {
    const std::optional<std::int64_t> s = LayerSideFor(d.Ae2, d.k2);
    if (!s) return fail(msg::kToolTooSmall, {D});
    return fail(msg::kLayer2TooSmall, {D, std::int64_t(pocket.CutStep), *s, *s});
  }

  // Degenerate inputs the checks above let through: nothing to machine, counts that do not
  // fit, a layer without an interior cell.
  if (!(d.total > 0)) return fail(msg::kTotalDepth, {d.total});
  // The path is written at the table feed: a move at feed 0 never ends.
  if (!(pocket.TableFeed > 0)) return fail(msg::kTableFeed, {pocket.TableFeed});
  if (!Fits(levels, 2147483647.0)) return fail(msg::kSizesOverflow);
  for (double size : {nx1, ny1, nx2, ny2}) {
    if (!Fits(std::abs(size), kMaxCells)) return fail(msg::kSizesOverflow);
  }
  if (nx1 < 3 || ny1 < 3) {
    return fail(msg::kLayerTooThin, {std::int64_t(nx1), std::int64_t(ny1)});
  }
  d.levels = static_cast<std::int32_t>(levels);
  d.Nx1 = static_cast<std::int32_t>(nx1);
  d.Ny1 = static_cast<std::int32_t>(ny1);
  d.Nx2 = static_cast<std::int32_t>(nx2);
  d.Ny2 = static_cast<std::int32_t>(ny2);

  // Field source and the windows of the extremum line.
  d.n = std::min(d.Nx1, d.Ny1);
  // A tool wider than the layer's shorter side fits nowhere in the pocket, and its disc
  // stencils would outgrow the layers.
  if (!(std::isfinite(d.R1) && 2 * d.R1 <= d.n)) return fail(msg::kToolLargerThanLayer, {D});
  const std::int32_t half = static_cast<std::int32_t>((std::int64_t(d.n) * d.n) / 2);
  d.Q = (1073741823 / half) * 4;
  d.Lwin = std::max<std::int32_t>(8, static_cast<std::int32_t>(RoundHalfEven(d.n / 16.0)));
  d.Lkeep =
      std::min<std::int32_t>(d.Lwin - 1, static_cast<std::int32_t>(RoundHalfEven(0.875 * d.Lwin)));

  // Grids that cannot finish or fit are refused here, before any is allocated: an allocation
  // that succeeds on paper would otherwise run for hours or push the system into swap.
  const double updates = RelaxCellUpdates(d.Nx1, d.Ny1);
  if (updates > kMaxRelaxCellUpdates) {
    error = RefusalOf(LayerWorkReason(std::int32_t{1} << d.k1, updates)).Box;
    return false;
  }
  const double bytes = NeuralGridBytes(d.Nx1, d.Ny1, d.Nx2, d.Ny2);
  if (input.MemoryAvailable > 0 && bytes > input.MemoryAvailable) {
    const bool second = d.k2 > d.k1;
    error = RefusalOf(MemoryReason(
                          LayerSizeText(second ? 2 : 1, std::int32_t{1} << (second ? d.k2 : d.k1)),
                          bytes, input.MemoryAvailable))
                .Box;
    return false;
  }
  return true;
}

}  // namespace wb
