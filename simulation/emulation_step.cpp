// EmulateToolStep: one raster step of the tool, its cutting force and its traces on the
// picture; the message pump and progress of the run.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "model/records.h"
#include "simulation/cutting_model.h"
#include "simulation/emulation_engine.h"
#include "simulation/footprint_painter.h"

namespace wb {
namespace {
constexpr std::chrono::milliseconds kPumpInterval{50};
// The clock is read every few calls of PumpIfDue: the stride doubles while readings come
// closer than kQuickReadings apart and is back at one call after a later reading, so a due
// pump comes at most about that much late (or one stride of slow steps).
constexpr std::chrono::milliseconds kQuickReadings{1};
constexpr std::int32_t kMaxClockStride = 128;
}  // namespace

void CuttingEmulation::EmulateToolStep(Cell cell, double time, double pathLength) {
  if (fullRun_) {
    ReportProgress(time);
    bool clamped = false;
    const auto clamp = [&clamped](std::int64_t& v, std::int64_t low, std::int64_t high) {
      if (v < low || v > high) {
        v = std::clamp(v, low, high);
        clamped = true;
      }
    };
    clamp(cell.i, 0, raster_->NX() - 1);
    clamp(cell.j, 0, raster_->NY() - 1);
    clamp(cell.h, 0, std::max<std::int64_t>(cell.h, 0));
    if (clamped && !(operation_.Status & OperationStatus::kLeftRaster)) {
      SetStatusBit(OperationStatus::kLeftRaster);
    }
    const double toothFeed = speed_ * toothPeriod_;
    const PicturePoint place = picture_ ? layout_->CellPlace(geometry_, cell) : PicturePoint{};

    double force = 0;
    const bool cuts = cell.h >= 0 && cell.h < 255;
    if (cuts) {
      const CutTally tally = CutStep(cell, place);
      const double d = input_.ToolD;
      const double count = static_cast<double>(tally.Count);
      const bool straight = cell.i == previousCell_.i || cell.j == previousCell_.j;
      const double ae = straight ? count * d / static_cast<double>(toolCells_)
                                 : count * d / static_cast<double>(crescent_);
      const double ap = tally.Count > 0 ? (static_cast<double>(tally.Sum) / count +
                                           static_cast<double>(cell.h - previousCell_.h) / 2) /
                                              geometry_.ZScale
                                        : 0;
      // The engaged width follows from the count and the kind of step alone.
      const auto slot = static_cast<std::size_t>(tally.Count) * 2 + (straight ? 0 : 1);
      force = forceMemo_.Force(ap, ae, d, toothFeed, kc1_, oneMinusMc_, slot);
    }
    previousCell_ = cell;
    previousStepCut_ = cuts;

    TCuttingStep step;
    step.NormalX = dirY_;
    step.NormalY = -dirX_;
    step.Force = force;
    step.Time = time;
    step.TimeStep = time - lastStepTime_;
    if (protection_) {
      step.MotionPos = motionPos_;
      step.PathLength = pathLength;
      step.Speed = speed_;
    }
    lastStepTime_ = time;
    samples_->AddStep(step);
    if (picture_) AfterStepOnPicture(place, pathLength);
  }
  if (++steps_ > input_.MaxPathSteps) {
    tooLong_ = stopped_ = true;
    return;
  }
  PumpIfDue();
}

CutTally CuttingEmulation::CutStep(const Cell& cell, PicturePoint place) {
  // The fast path: the previous step left its whole disc at or below its level, so while
  // the level does not drop only the crescent between the two discs can count or change.
  const bool fast = !input_.ReferenceScan && previousStepCut_ && cell.h >= previousCell_.h;
  const std::int64_t previousLevel = previousCell_.h;
  auto scan = [&](bool lower) {
    if (input_.ReferenceScan) return raster_->ScanSquare(*disc_, cell, previousLevel, lower);
    if (fast) return raster_->ScanCrescent(*disc_, cell, previousCell_, lower);
    return raster_->ScanDisc(*disc_, cell, previousLevel, lower);
  };
  if (fast) ++fastSteps_;
  if (!picture_) return scan(true);
  if (painter_) {
    // The painter's copy of the raster shows the footprint as it was before the step.
    const CutTally tally = scan(true);
    if (tally.Changed) painter_->Add(cell, previousCell_, fast, place);
    return tally;
  }
  // The footprint shows the cells as they were before the step.
  const CutTally tally = scan(false);
  if (tally.Changed) {
    picture_->PaintFootprint(*raster_, cell, place);
    scan(true);
  }
  return tally;
}

void CuttingEmulation::AfterStepOnPicture(PicturePoint place, double pathLength) {
  const PicturePoint corner = picture_->MarkerCorner(place);
  if (batchedSamples_) {
    // Neither marker nor clip: only the marks, judged once the samples are written.
    if (stepsOnPicture_++ >= halfWindow_) waitingMarks_.push_back(corner);
    MarkSevereSamples();
    return;
  }
  const double averaged = samples_->LastAveraged();
  // Without an admissible force nothing counts as overloaded.
  const bool overloaded = limit_ > 0 && averaged > limit_;
  const bool severe = limit_ > 0 && averaged > 1.3 * limit_;
  if (severe) picture_->AddMark(corner);
  if (input_.PictureVisible || recording_) {
    marker_.Visible = true;
    marker_.Left = corner.X;
    marker_.Top = corner.Y;
    marker_.State = severe       ? ToolMarkerState::SeverelyOverloaded
                    : overloaded ? ToolMarkerState::Overloaded
                                 : ToolMarkerState::Clear;
    observer_.ShowToolMarker(marker_);
  }
  if (recording_ && pathLength >= nextTick_) {
    ++tickCounter_;
    nextTick_ = pathLength + input_.ToolD / 64;
    if (tickCounter_ >= 5 || severe) {
      WriteClipFrame();
      tickCounter_ = 0;
    }
  }
}

void CuttingEmulation::MarkSevereSamples() {
  // The step that completed a sample's window (w steps after its own) is marked by it, as
  // when every sample is written at that step.
  for (const double averaged : samples_->TakeAveraged()) {
    const PicturePoint corner = waitingMarks_.front();
    waitingMarks_.pop_front();
    if (limit_ > 0 && averaged > 1.3 * limit_) picture_->AddMark(corner);
  }
}

void CuttingEmulation::WriteClipFrame() {
  PictureInHand();
  if (observer_.WriteClipFrame(*input_.Picture, *layout_, marker_)) return;
  // A frame that cannot be written ends the clip; the computation goes on.
  observer_.Beep();
  observer_.Log(emulation_text::kClipFrameFailed);
  observer_.CloseClip();
  recording_ = false;
}

void CuttingEmulation::ReportProgress(double time) {
  if (!(previousDuration_ > 0)) return;
  const double percent = std::clamp(std::nearbyint(100 * time / previousDuration_), 0.0, 100.0);
  const int position = std::isnan(percent) ? 0 : static_cast<int>(percent);
  if (position == lastProgress_) return;
  lastProgress_ = position;
  observer_.Progress(position, 100);
}

void CuttingEmulation::PumpIfDue() {
  if (stopped_) return;
  if (--callsToReading_ > 0) return;
  const auto now = observer_.Now();
  clockStride_ =
      now - lastReading_ < kQuickReadings ? std::min(2 * clockStride_, kMaxClockStride) : 1;
  callsToReading_ = clockStride_;
  lastReading_ = now;
  if (now - lastPump_ < kPumpInterval) return;
  lastPump_ = now;
  // A window that shows the picture takes it as it pumps.
  if (input_.PictureVisible) PictureInHand();
  if (!observer_.Pump()) stopped_ = true;
}

void CuttingEmulation::SetStatusBit(std::uint32_t bit) {
  operation_.Status |= bit;
  DrawEmulationWarnings();
}

void CuttingEmulation::PictureInHand() {
  if (painter_) painter_->Finish();
}

void CuttingEmulation::DrawEmulationWarnings() {
  if (!fullRun_ || !layout_ || !input_.Picture) return;
  PictureInHand();
  if (operation_.Status & OperationStatus::kStartsInsideBody) {
    observer_.DrawWarning(*input_.Picture, emulation_text::kStartsInsideBody, 0);
  }
  if (operation_.Status & OperationStatus::kLeftRaster) {
    observer_.DrawWarning(*input_.Picture, emulation_text::kLeftRaster, layout_->LineHeight + 1);
  }
}

}  // namespace wb
