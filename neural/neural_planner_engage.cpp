// Stage 12: the trochoidal engage, a helix of radius D/3 around the first point of the
// extremum line, one circle at the level and loops whose centre travels along the line;
// and the path streams it creates.
#include <cmath>
#include <numbers>

#include "neural/neural_planner.h"
#include "neural/neural_texts.h"
#include "neural/planner_faults.h"
#include "platform/text/format.h"

namespace wb {
namespace {

namespace msg = neural_text;

std::int32_t RoundCell(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// Far more helix points than any real plunge needs (1° over a metre of depth is 35 000).
constexpr double kMaxHelixSteps = 1e6;

}  // namespace

void NeuralPlanner::CreatePathStreams() {
  plungeStream_.emplace();
  pathStream_.emplace();
  pathCells_ = std::make_unique<PathCells>(layer2State_, layer2Zone_, charts_, derived_.Ae2);
}

void NeuralPlanner::ReleasePathStreams() {
  plungeStream_.reset();
  pathStream_.reset();
  pathCells_.reset();
  transitionStream_.reset();
}

int NeuralPlanner::RunEngage() {
  if (!SetTitle(msg::kTitleEngage)) return 0;
  CreatePathStreams();
  int result = BuildTrochoidalEngage(derived_.hLevel) ? 1 : -1;
  if (result == 1 && (plungeCell_.X < 0 || FaultInjected(PlannerFault::kEngageNoStart))) {
    result = Fail(msg::kEngageNoStart);
  }
  if (result == 1 && (engageEnd_.X < 0 || FaultInjected(PlannerFault::kEngageNoEnd))) {
    result = Fail(msg::kEngageNoEnd);
  }
  if (result != 1) ReleasePathStreams();
  return result;
}

bool NeuralPlanner::BuildTrochoidalEngage(double hLevel) {
  const NeuralDerived& d = derived_;
  const std::vector<CellXY>& line = analysis_.ExtremumPolyline;
  if (line.empty() || FaultInjected(PlannerFault::kEngageNoLine)) {
    return Fail(msg::kEngageNoLine), false;
  }

  // The longest segment whose chord stays within Epsilon of the circle, at most 30°.
  const double c = 1 - input_.Epsilon / d.Rp;
  const double a = std::cos(std::numbers::pi / 12) < c ? 2 * std::acos(c) : std::numbers::pi / 6;
  if (!(a > 0) || FaultInjected(PlannerFault::kEngageZeroAngle)) {
    return Fail(msg::kEngageZeroAngle), false;
  }

  auto toMm = [&](const CellXY& cell) {
    return ChartPoint{(cell.X - d.offX1) / d.s1, (cell.Y - d.offY1) / d.s1};
  };
  plungeCell_ = {-1, -1};
  engageCentre_ = toMm(line.front());

  const double theta = hLevel / (std::sin(d.engageAngle) * d.Rp);
  const double helixSteps = std::ceil(theta / a);
  // An angle whose sine is a rounding remainder (180°) would take forever to descend.
  if (!(helixSteps >= 1 && helixSteps <= kMaxHelixSteps)) {
    return Fail(text::Format(msg::kEngageAngle, input_.Pocket.EngagesAngle)), false;
  }
  const std::int64_t n = static_cast<std::int64_t>(helixSteps);
  const double dTheta = theta / helixSteps, dz = hLevel / helixSteps;
  for (std::int64_t k = n; k >= 1; --k) AddHelixPoint(-double(k) * dTheta, double(k) * dz);

  engageEnd_ = {-1, -1};
  const int m = static_cast<int>(std::ceil(2 * std::numbers::pi / a));
  const double dPhi = 2 * std::numbers::pi / m;
  for (int i = 0; i <= m; ++i) AddLoopPoint(i * dPhi, engageCentre_);

  // One loop per Ae kstep of centre travel; a centre step never turns more than a.
  const double omega = 2 * std::numbers::pi / (d.Ae * d.kstep);
  const double aMax = a / omega;
  double phi = 0;
  ChartPoint centre = engageCentre_;
  for (std::size_t j = 1; j < line.size(); ++j) {
    const ChartPoint p = toMm(line[j]);
    const double dist = std::hypot(p.X - centre.X, p.Y - centre.Y);
    if (dist < input_.Epsilon && j + 1 != line.size()) continue;
    const double turn = omega * dist;
    const double q = std::ceil(dist / aMax);
    if (q < 2) {
      phi += turn;
      AddLoopPoint(phi, p);
    } else {
      const std::int64_t steps = static_cast<std::int64_t>(q);
      for (std::int64_t i = 1; i <= steps; ++i) {
        const double t = double(i) / q;
        AddLoopPoint(phi + turn * t,
                     {centre.X + (p.X - centre.X) * t, centre.Y + (p.Y - centre.Y) * t});
      }
      phi += turn;
    }
    centre = p;
  }
  SeriesChanged(NeuralSeries::SpiralSeries1);
  engageEndPos_ = pathCells_->Position();
  return true;
}

void NeuralPlanner::AddHelixPoint(double angle, double dz) {
  const NeuralDerived& d = derived_;
  double x = std::cos(angle) * d.Rp + engageCentre_.X;
  double y = std::sin(angle) * d.Rp + engageCentre_.Y;
  if (plungeCell_.X < 0) {
    // Every level plunges here and every transition returns here: the centre of a cell.
    plungeCell_ = {RoundCell(x * d.s2 + d.offX2), RoundCell(y * d.s2 + d.offY2)};
    x = (plungeCell_.X - d.offX2) / d.s2;
    y = (plungeCell_.Y - d.offY2) / d.s2;
  }
  plungeStream_->push_back({x, y, dz});
}

void NeuralPlanner::AddLoopPoint(double angle, ChartPoint centre) {
  const NeuralDerived& d = derived_;
  const double x = std::cos(angle) * d.Rp + centre.X;
  const double y = std::sin(angle) * d.Rp + centre.Y;
  pathStream_->push_back({x, y, 1});
  const CellXY cell{RoundCell(x * d.s2 + d.offX2), RoundCell(y * d.s2 + d.offY2)};
  if (engageEnd_.X < 0) {
    charts_[NeuralSeries::SpiralSeries1].Points.push_back({double(cell.X), double(cell.Y)});
    pathCells_->Record(cell, false);
  } else {
    pathCells_->DrawCellLine(engageEnd_.X, engageEnd_.Y, cell.X, cell.Y, kLineRecord);
  }
  engageEnd_ = cell;
}

}  // namespace wb
