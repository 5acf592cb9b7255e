// Stages 8 to 10: the chain box, the engage-zone refinement of the variable-step spiral
// and the transfer of the field to layer 2.
#include <algorithm>

#include "neural/neural_planner.h"
#include "neural/neural_texts.h"

namespace wb {
namespace {

namespace msg = neural_text;

// round(numerator / r) with halves to even, for r > 0 and numerator >= 0, in integers so
// that no double rounds the 64-bit numerator: twice the remainder against r tells below,
// at or above the half.
std::uint32_t DivideRounded(std::int64_t numerator, std::int64_t r) {
  std::int64_t q = numerator / r;
  const std::int64_t twice = 2 * (numerator - q * r);
  if (twice > r || (twice == r && (q & 1) != 0)) ++q;
  return static_cast<std::uint32_t>(q);
}

}  // namespace

void NeuralPlanner::ComputeChainBox() {
  chainBox_ = {derived_.Nx2, 0, derived_.Ny2, 0};
  for (const CellXY& c : analysis_.ExtremumChain) {
    chainBox_[0] = std::min(chainBox_[0], c.X);
    chainBox_[1] = std::max(chainBox_[1], c.X);
    chainBox_[2] = std::min(chainBox_[2], c.Y);
    chainBox_[3] = std::max(chainBox_[3], c.Y);
  }
}

void NeuralPlanner::StampEngageZone(std::int32_t x, std::int32_t y) {
  const int side = zoneMask_.Size, h = (side - 1) / 2;
  const int ox = x - h, oy = y - h;
  const int nx = layer1Mask_.Nx(), ny = layer1Mask_.Ny();
  for (int i = std::max(0, 1 - ox); i <= std::min(side - 1, nx - 2 - ox); ++i) {
    for (int j = std::max(0, 1 - oy); j <= std::min(side - 1, ny - 2 - oy); ++j) {
      if (zoneMask_.At(i, j)) layer1Mask_.At(ox + i, oy + j) = Layer1State::kEngage;
    }
  }
}

int NeuralPlanner::RefineEngageZones() {
  if (!SetTitle(msg::kTitleRefine)) return 0;
  if (reuseAnalysis_) {
    if (const BoundaryResult boundary = BuildPocketBoundary(1); boundary != BoundaryResult::Done) {
      return FailBoundary1(boundary);
    }
    NeuralSeriesData& vertices = charts_[NeuralSeries::ExtremumSeries0a];
    vertices.Points.clear();
    for (const CellXY& v : analysis_.ExtremumVertices) {
      vertices.Points.push_back({double(v.X), double(v.Y)});
    }
    ShowSeries(NeuralSeries::ExtremumSeries0a, true);
  }
  BuildDiskMask(zoneMask_, false, derived_.Rp1);
  for (const CellXY& v : analysis_.ExtremumVertices) StampEngageZone(v.X, v.Y);
  ShowLayer1Grid(Layer1View::FieldOutsideEngage);
  ShowSeries(NeuralSeries::ContourSeries, true);
  observer_.FitNetworkAxes();
  if (!Pump()) return 0;

  layer1Field_.Fill(0);
  RelaxLayer(RelaxMode::EngageRefinement);
  ShowLayer1Grid(Layer1View::Field);
  if (!Pump()) return 0;
  return SetTitle(msg::kTitleCopy) ? 1 : 0;
}

// Linear interpolation over the two triangles into which the diagonal from (i, j) to
// (i + 1, j + 1) cuts each layer-1 square, in exact integers: node (X + p, Y + q) gets
// (a r + p (b - a) + q (c - b)) / r when p >= q and (a r + q (d - a) + p (c - d)) / r when
// q > p, rounded halves to even. Layer-1 nodes keep their values.
void NeuralPlanner::CopyLayer1ToLayer2() {
  if (!layer1Field_.Exists()) return;
  const Grid<std::uint32_t>& f1 = layer1Field_;
  Grid<std::uint32_t>& f2 = layer2Field_;
  const int r = derived_.r, nx1 = f1.Nx(), ny1 = f1.Ny();
  auto node = [r](std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d, int p, int q) {
    const std::int64_t numerator =
        p >= q ? a * r + p * (b - a) + q * (c - b) : a * r + q * (d - a) + p * (c - d);
    return DivideRounded(numerator, r);
  };
  for (int j = 0; j + 1 < ny1; ++j) {
    for (int i = 0; i + 1 < nx1; ++i) {
      const std::int64_t a = f1.At(i, j), b = f1.At(i + 1, j), c = f1.At(i + 1, j + 1),
                         d = f1.At(i, j + 1);
      for (int p = 0; p < r; ++p) {
        for (int q = 0; q < r; ++q) f2.At(r * i + p, r * j + q) = node(a, b, c, d, p, q);
      }
    }
    const std::int64_t a = f1.At(nx1 - 1, j), d = f1.At(nx1 - 1, j + 1);
    for (int q = 0; q < r; ++q) f2.At(r * (nx1 - 1), r * j + q) = node(a, a, d, d, 0, q);
    if (!Pump()) {
      copyStopped_ = true;
      return;
    }
  }
  const int j = ny1 - 1;
  for (int i = 0; i + 1 < nx1; ++i) {
    const std::int64_t a = f1.At(i, j), b = f1.At(i + 1, j);
    for (int p = 0; p < r; ++p) f2.At(r * i + p, r * j) = node(a, b, b, a, p, 0);
  }
  f2.At(f2.Nx() - 1, f2.Ny() - 1) = f1.At(nx1 - 1, ny1 - 1);
  copyComplete_ = true;
}

void NeuralPlanner::TransferToLayer2() {
  CopyLayer1ToLayer2();
  const NeuralDerived& d = derived_;
  R2_ = d.R * d.s2;
  Rp2_ = d.Rp * d.s2;
  Rw2_ = d.Rw * d.s2;
  if (!(Rw2_ > R2_)) Rw2_ = R2_ + 1;
  if (layer1Field_.Exists()) observer_.Layer1Released(layer1Field_, layer1Mask_);
  layer1Field_.Release();
  layer1Mask_.Release();
  layer2Zone_.Fill(0);
}

}  // namespace wb
