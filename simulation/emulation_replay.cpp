// The replay of the motion stream on the raster: lines stepped by interpolation between
// cells, arcs walked from neighbour to neighbour along the arc.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "model/records.h"
#include "model/result_stream.h"
#include "simulation/emulation_engine.h"

namespace wb {
namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
}  // namespace

void CuttingEmulation::Replay() {
  position_ = {0, 0, 0};
  cell_ = geometry_.PointToCell(position_);
  // The origin's level only serves as the first step's previous level; held within reach
  // of 64-bit sums.
  cell_.h = std::max<std::int64_t>(cell_.h, -(std::int64_t{1} << 32));
  previousCell_ = cell_;
  previousStepCut_ = false;
  dirX_ = 1;
  dirY_ = 0;
  firstMove_ = true;

  const StreamSnapshot snapshot(*operation_.MotionStream);
  MotionReader reader(snapshot.Bytes());
  MotionMove move;
  while (!stopped_ && reader.Next(move)) {
    motionPos_ = static_cast<std::int64_t>(move.Offset);
    speed_ = move.Head.Feed > 0 ? move.Head.Feed : rapidSpeed_;
    const Vec3 end{move.Head.X, move.Head.Y, move.Head.Z};
    if (!Admissible(end)) {
      ++refusedMoves_;
    } else if (firstMove_) {
      firstMove_ = false;
      StartToolPath(end);
    } else if (move.IsArc()) {
      ReplayArcMove(end, move.Arc);
    } else {
      ReplayLine(end);
    }
    PumpIfDue();
  }
}

double CuttingEmulation::EstimatePathSteps() const {
  // Cells between the ends of the moves, and the walk of each arc: about the steps the
  // replay will take, without taking them.
  const StreamSnapshot snapshot(*operation_.MotionStream);
  MotionReader reader(snapshot.Bytes());
  MotionMove move;
  double steps = 0;
  bool first = true;
  Vec3 from{0, 0, 0};
  while (reader.Next(move)) {
    const Vec3 end{move.Head.X, move.Head.Y, move.Head.Z};
    if (!Admissible(end)) continue;
    if (!first) {
      const Vec3 d = end - from;
      steps += std::max({std::fabs(d.x) * geometry_.K, std::fabs(d.y) * geometry_.K,
                         std::fabs(d.z) * geometry_.ZScale});
      double walkCells = 0;
      if (move.IsArc() && WalkableArc(from, end, move.Arc, walkCells)) steps += walkCells;
    }
    first = false;
    from = end;
  }
  return steps;
}

bool CuttingEmulation::Admissible(const Vec3& p) const {
  if (!(std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate &&
        std::fabs(p.z) <= kMaxCoordinate)) {
    return false;
  }
  const Cell c = geometry_.PointToCell(p);
  const double reach = static_cast<double>(kMaxCellReach);
  const auto within = [reach](std::int64_t v, double top) {
    return static_cast<double>(v) >= -reach && static_cast<double>(v) <= top + reach;
  };
  return within(c.i, geometry_.NX) && within(c.j, geometry_.NY) && within(c.h, 255);
}

void CuttingEmulation::StartToolPath(const Vec3& point) {
  position_ = point;
  cell_ = geometry_.PointToCell(point);
  if (cell_.h < 255 && !(operation_.Status & OperationStatus::kStartsInsideBody)) {
    SetStatusBit(OperationStatus::kStartsInsideBody);
  }
  EmulateToolStep(cell_, time_, pathLength_);
}

void CuttingEmulation::ReplayLine(const Vec3& point) {
  const Vec3 d = point - position_;
  const double length = Norm(d);
  const double duration = length / speed_;
  const double planar = std::sqrt(d.x * d.x + d.y * d.y);
  if (planar > 0) {
    dirX_ = d.x / planar;
    dirY_ = d.y / planar;
  }
  const Cell target = geometry_.PointToCell(point);
  const Cell from = cell_;
  const std::int64_t di = target.i - from.i, dj = target.j - from.j, dh = target.h - from.h;
  const std::int64_t n = std::max<std::int64_t>({std::llabs(di), std::llabs(dj), std::llabs(dh)});
  for (std::int64_t s = 1; s <= n; ++s) {
    const double f = static_cast<double>(s) / static_cast<double>(n);
    const Cell step{RoundToInt64(static_cast<double>(from.i) + static_cast<double>(di) * f),
                    RoundToInt64(static_cast<double>(from.j) + static_cast<double>(dj) * f),
                    RoundToInt64(static_cast<double>(from.h) + static_cast<double>(dh) * f)};
    EmulateToolStep(step, time_ + f * duration, pathLength_ + f * length);
    if (stopped_) break;
  }
  cell_ = target;
  position_ = point;
  pathLength_ += length;
  time_ += duration;
}

std::optional<ArcPlan> CuttingEmulation::WalkableArc(const Vec3& from, const Vec3& end,
                                                     const TCircleMotionData& arc,
                                                     double& walkCells) const {
  std::optional<ArcPlan> plan = PlanArc(from, end, arc);
  if (!plan) return plan;
  const double r = plan->Radius, wS = plan->Start.w;
  const Vec3 arcStart =
      plan->Frame.ToPoint(r * std::cos(plan->Theta0), r * std::sin(plan->Theta0), wS);
  const Vec3 arcEnd =
      plan->Frame.ToPoint(r * std::cos(plan->Theta1), r * std::sin(plan->Theta1), wS);
  // An arc whose points leave the reach of the raster, or whose walk would take more
  // cells than any raster holds, is taken as a straight move.
  walkCells = std::fabs(plan->Sweep) * r * geometry_.K + std::fabs(wS) * geometry_.ZScale;
  if (!Admissible(arcStart) || !Admissible(arcEnd) || !(walkCells <= kMaxArcWalkCells)) {
    return std::nullopt;
  }
  return plan;
}

void CuttingEmulation::ReplayArcMove(const Vec3& end, const TCircleMotionData& arc) {
  double walkCells = 0;
  const std::optional<ArcPlan> plan = WalkableArc(position_, end, arc, walkCells);
  if (!plan) {
    ReplayLine(end);
    return;
  }
  const double r = plan->Radius, wS = plan->Start.w;
  const Vec3 arcStart =
      plan->Frame.ToPoint(r * std::cos(plan->Theta0), r * std::sin(plan->Theta0), wS);
  const Vec3 arcEnd =
      plan->Frame.ToPoint(r * std::cos(plan->Theta1), r * std::sin(plan->Theta1), wS);
  ReplayLine(arcStart);
  if (stopped_) return;
  ReplayArc(*plan, arcEnd, arc);
  if (stopped_) return;
  ReplayLine(end);
}

double CuttingEmulation::CellArcAngle(const ArcPlan& plan, const Cell& cell) const {
  const ArcLocal local = plan.Frame.ToLocal(geometry_.CellPoint(cell));
  return ArcAngle(local.u, local.v);
}

double CuttingEmulation::UnwrappedArcAngle(const ArcLocal& local, double alpha) {
  double beta = ArcAngle(local.u, local.v);
  beta += kTwoPi * std::nearbyint((alpha - beta) / kTwoPi);
  while (beta - alpha < -kPi) beta += kTwoPi;
  while (beta - alpha > kPi) beta -= kTwoPi;
  return beta;
}

double CuttingEmulation::ArcCellError(const ArcPlan& plan, const ArcLocal& local, double beta,
                                      double alpha0, double sweep, bool arrives) {
  // Distance from the arc's radius and from the height that runs from the start's to the
  // centre's over the sweep; the target on the last turn counts as on the arc.
  double w = local.w;
  if (sweep != 0) w -= (1 - (beta - alpha0) / sweep) * plan.Start.w;
  return arrives ? 0
                 : std::fabs(plan.Radius - std::sqrt(local.u * local.u + local.v * local.v)) +
                       std::fabs(w);
}

void CuttingEmulation::UpdateArcFeedDirection(const Cell& cell, const Vec3& centre,
                                              const Vec3& axis) {
  // The planar part of (cell − centre) × axis.
  const Vec3 r = geometry_.CellPoint(cell) - centre;
  const double tx = r.y * axis.z - r.z * axis.y;
  const double ty = r.z * axis.x - r.x * axis.z;
  const double t = std::sqrt(tx * tx + ty * ty);
  if (t > 0) {
    dirX_ = tx / t;
    dirY_ = ty / t;
  }
}

CuttingEmulation::ArcStep CuttingEmulation::NearestArcNeighbourByAngles(
    const ArcPlan& plan, const Cell& walk, const Cell& target, bool lastTurn, double alpha,
    double alpha0, double sweep) const {
  // The literal walk: every neighbour's angle by atan2.
  ArcStep step;
  double best = 1e308;
  for (int di = -1; di <= 1; ++di) {
    for (int dj = -1; dj <= 1; ++dj) {
      for (int dh = -1; dh <= 1; ++dh) {
        if (di == 0 && dj == 0 && dh == 0) continue;
        const Cell next{walk.i + di, walk.j + dj, walk.h + dh};
        const ArcLocal local = plan.Frame.ToLocal(geometry_.CellPoint(next));
        const double beta = UnwrappedArcAngle(local, alpha);
        const double error =
            ArcCellError(plan, local, beta, alpha0, sweep, lastTurn && next == target);
        const bool advances = sweep > 0 ? beta > alpha : beta < alpha;
        if (error < best && advances) {
          best = error;
          step = {true, next, beta};
        }
      }
    }
  }
  return step;
}

CuttingEmulation::ArcStep CuttingEmulation::NearestArcNeighbour(const ArcPlan& plan,
                                                                const Cell& walk,
                                                                const Cell& target, bool lastTurn,
                                                                double alpha, double alpha0,
                                                                double sweep) const {
  // The same choice as the literal walk, with one atan2 per step instead of 26. The local
  // coordinates are ToLocal's sums of the same per-axis products. A neighbour advances
  // when it lies ahead of the walk cell in the sense of the sweep: the sign of their cross
  // product, where it is clear of what rounding of the angles can shift (else its angle
  // decides, as in the literal walk). Its error needs its angle only where the height
  // runs over the sweep (wS ≠ 0), and not where its distance from the radius alone
  // already reaches the best error.
  const ArcFrame& frame = plan.Frame;
  const Vec3& centre = frame.Centre();
  ArcLocal tx[3], ty[3], tz[3];
  for (int o = 0; o < 3; ++o) {
    const Vec3 p = geometry_.CellPoint({walk.i + o - 1, walk.j + o - 1, walk.h + o - 1});
    tx[o] = frame.TermsX(p.x - centre.x);
    ty[o] = frame.TermsY(p.y - centre.y);
    tz[o] = frame.TermsZ(p.z - centre.z);
  }
  const ArcLocal here{tx[1].u + ty[1].u + tz[1].u, tx[1].v + ty[1].v + tz[1].v,
                      tx[1].w + ty[1].w + tz[1].w};
  // Angles as the walk holds them are off their exact values by a few units in the last
  // place of their size (atan2, the turns added); 2^-40 of it is far beyond that.
  const double angleSlack = std::ldexp(std::fabs(alpha) + 16, -40);
  const double crossSlack = 2 * (angleSlack + std::ldexp(1.0, -50));
  const double hereSize = std::fabs(here.u) + std::fabs(here.v);
  // With no height to follow the error is the distance alone (w − (1 − q)·0 = w).
  const bool flat = plan.Start.w == 0 && std::fabs(sweep) >= 1e-290;

  // Whether a neighbour advances, and its angle where that decided it.
  struct Judged {
    bool advances = false, angled = false;
    double beta = 0;
  };
  double hereAngle = 0;
  bool hereAngled = false;
  const auto judge = [&](const ArcLocal& local) {
    const double cross = here.u * local.v - here.v * local.u;
    const double size = hereSize * (std::fabs(local.u) + std::fabs(local.v));
    if (size > 1e-250 && std::fabs(cross) > crossSlack * size) {
      return Judged{sweep > 0 ? cross > 0 : cross < 0, false, 0};
    }
    // The angle is a function of (u, v) and alpha: neighbours straight above or below the
    // walk cell on a vertical axis share the walk cell's, found once (v ≠ 0: the sign of a
    // zero v chooses between π and −π).
    double beta;
    if (local.u == here.u && local.v == here.v && local.v != 0) {
      if (!hereAngled) hereAngle = UnwrappedArcAngle(here, alpha);
      hereAngled = true;
      beta = hereAngle;
    } else {
      beta = UnwrappedArcAngle(local, alpha);
    }
    return Judged{sweep > 0 ? beta > alpha : beta < alpha, true, beta};
  };
  // With e1 and e2 in the plane (a vertical axis) the three neighbours of a column, above,
  // level with and below one another, have the same u and v (their z terms are zeros,
  // which leave a sum other than zero as it is): whether they advance, their angle and
  // their distance from the radius are found once for the column.
  bool planeFrame = true;
  for (const ArcLocal& z : tz) planeFrame = planeFrame && z.u == 0 && z.v == 0;

  ArcStep step;
  ArcLocal chosenLocal;
  bool chosenAngled = false;
  double best = 1e308;
  for (int di = -1; di <= 1; ++di) {
    for (int dj = -1; dj <= 1; ++dj) {
      const ArcLocal &x = tx[di + 1], &y = ty[dj + 1];
      const double u = x.u + y.u, v = x.v + y.v, w = x.w + y.w;
      const bool column = planeFrame && u != 0 && v != 0;
      Judged judged;
      bool known = false;  // judged (and distance, once found) hold for this neighbour
      double distance = 0;
      bool distanceKnown = false;
      for (int dh = -1; dh <= 1; ++dh) {
        if (di == 0 && dj == 0 && dh == 0) continue;
        const ArcLocal& z = tz[dh + 1];
        const ArcLocal local{u + z.u, v + z.v, w + z.w};
        if (!known) {
          judged = judge(local);
          known = column;
          distanceKnown = false;
        }
        if (!judged.advances) {
          if (column) break;
          continue;
        }
        const auto distanceOff = [&] {
          if (!distanceKnown) {
            distance = std::fabs(plan.Radius - std::sqrt(local.u * local.u + local.v * local.v));
            distanceKnown = true;
          }
          return distance;
        };
        const Cell next{walk.i + di, walk.j + dj, walk.h + dh};
        const bool arrives = lastTurn && next == target;
        double error;
        if (flat) {
          error = arrives ? 0 : distanceOff() + std::fabs(local.w);
        } else {
          // error ≥ its distance part, so a distance at or above the best cannot win.
          if (!arrives && !(distanceOff() < best)) continue;
          if (!judged.angled) {
            judged.beta = UnwrappedArcAngle(local, alpha);
            judged.angled = true;
          }
          error = ArcCellError(plan, local, judged.beta, alpha0, sweep, arrives);
        }
        if (error < best) {
          best = error;
          step = {true, next, judged.beta};
          chosenLocal = local;
          chosenAngled = judged.angled;
        }
      }
    }
  }
  if (step.found && !chosenAngled) step.angle = UnwrappedArcAngle(chosenLocal, alpha);
  return step;
}

void CuttingEmulation::ReplayArc(const ArcPlan& plan, const Vec3& arcEnd,
                                 const TCircleMotionData& arc) {
  const double radius = plan.Radius;
  const double wS = plan.Start.w;
  const double length = std::fabs(plan.Sweep) * radius;
  const double duration = length / speed_;

  // The walk goes by the angles of the cells, in the sense and over the turns of the
  // arc's own sweep; the length and time come from the points.
  const double alpha0 = CellArcAngle(plan, cell_);
  Cell walk = cell_;
  const Cell target = geometry_.PointToCell(arcEnd);
  position_ = arcEnd;
  cell_ = target;
  const double raw = CellArcAngle(plan, target) - alpha0;
  const double sweep = raw + kTwoPi * std::nearbyint((plan.Sweep - raw) / kTwoPi);
  const double alpha1 = alpha0 + sweep;
  // Earlier turns pass over the target cell; only the last turn may end there. The last
  // turn is told by a margin of half a turn: the target lies one whole turn before the end
  // on its previous passing, where rounding must not let the walk stop.
  const double lastTurnFrom = std::fabs(sweep) - kPi;
  const double stepLimit =
      4 * (std::fabs(sweep) * radius * geometry_.K + std::fabs(wS) * geometry_.ZScale) + 1024;
  const Vec3 axis{arc.I, arc.J, arc.K};
  const Vec3 centre = plan.Frame.Centre();

  double alpha = alpha0;
  double taken = 0;
  while (true) {
    const bool lastTurn = std::fabs(alpha - alpha0) > lastTurnFrom;
    if (lastTurn && walk == target) break;
    if (!(sweep > 0 ? alpha < alpha1 : (sweep < 0 && alpha > alpha1))) break;

    const ArcStep step =
        input_.ReferenceArcWalk
            ? NearestArcNeighbourByAngles(plan, walk, target, lastTurn, alpha, alpha0, sweep)
            : NearestArcNeighbour(plan, walk, target, lastTurn, alpha, alpha0, sweep);
    if (!step.found || ++taken > stepLimit) {
      observer_.ErrorBox(emulation_text::kArcLoop);
      break;
    }
    walk = step.cell;
    alpha = step.angle;
    const double f = (alpha - alpha0) / sweep;
    // Only a full run's steps carry the direction (and every later move sets its own or,
    // straight up or down, keeps the one before, which a measure run never shows).
    if (fullRun_) UpdateArcFeedDirection(walk, centre, axis);
    EmulateToolStep(walk, time_ + f * duration, pathLength_ + f * length);
    if (stopped_) break;
  }
  pathLength_ += length;
  time_ += duration;
}

}  // namespace wb
