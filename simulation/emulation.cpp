// EmulateCutting: checks, raster and picture set-up, the order of the phases and the end
// of a run.
#include "simulation/emulation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>

#include "model/records.h"
#include "model/result_stream.h"
#include "model/tables.h"
#include "platform/text/format.h"
#include "simulation/cutting_model.h"
#include "simulation/emulation_engine.h"
#include "simulation/footprint_painter.h"

namespace wb {

// Builds the emulation for this one call and returns its report. A run kind other than Full skips
// SetUpFullRun and the full-run half of EndOfRun.
EmulationReport EmulateCutting(TOperationData& operation, const EmulationInput& input, RunKind run,
                               std::span<TForceDataItem> overloadRows,
                               EmulationObserver& observer) {
  CuttingEmulation emulation(operation, input, run, overloadRows, observer);
  return emulation.Run();
}

CuttingEmulation::CuttingEmulation(TOperationData& operation, const EmulationInput& input,
                                   RunKind run, std::span<TForceDataItem> rows,
                                   EmulationObserver& observer)
    : operation_(operation),
      input_(input),
      fullRun_(run == RunKind::Full),
      rows_(rows),
      observer_(observer) {}

CuttingEmulation::~CuttingEmulation() = default;

// Gathers the totals and the raster geometry as they stand. Samples and MaxForce are filled only
// once SetUpFullRun has created the sample writer; otherwise they keep the report's defaults.
EmulationReport CuttingEmulation::Report(StageResult result) {
  EmulationReport r;
  r.Code = result;
  r.PathLength = pathLength_;
  r.Time = time_;
  r.Steps = steps_;
  r.K = geometry_.K;
  r.NX = geometry_.NX;
  r.NY = geometry_.NY;
  r.OffX = geometry_.OffX;
  r.OffY = geometry_.OffY;
  r.ZScale = geometry_.ZScale;
  r.ToolCells = toolCells_;
  r.Crescent = crescent_;
  r.HalfWindow = halfWindow_;
  r.ToothPeriod = toothPeriod_;
  r.Exponent = exponent_;
  if (samples_) {
    r.Samples = samples_->Samples();
    r.MaxForce = samples_->LargestAveraged();
  }
  r.RefusedMoves = refusedMoves_;
  r.FastSteps = fastSteps_;
  return r;
}

// Shows the message first, then zeroes path, time and steps and rewinds the sample stream.
// Geometry already worked out by CheckInputs still reaches the report.
EmulationReport CuttingEmulation::Fail(std::string message) {
  observer_.ErrorBox(message);
  // A failure leaves nothing behind: no totals and the sample stream at its start.
  pathLength_ = time_ = 0;
  steps_ = 0;
  operation_.ForceSampleStream->Seek(0);
  EmulationReport r = Report(StageResult::Failed);
  r.Message = std::move(message);
  return r;
}

// The order matters. Duration is saved and set to -1 at once, and it gets time_ only on the Done
// path at the end. Failed and Stopped runs therefore leave it at -1.
EmulationReport CuttingEmulation::Run() {
  lastPump_ = lastReading_ = observer_.Now();
  operation_.ForceSampleStream->Seek(0);
  previousDuration_ = operation_.Duration;
  operation_.Duration = -1.0;

  limit_ = input_.ForceLimit;
  // Overload protection needs a full run, rows to fill and a positive limit. The same flag later
  // decides whether the sample writer gets the rows and whether feeds are lowered.
  protection_ = fullRun_ && !rows_.empty() && limit_ > 0;
  if (!CheckInputs()) return Fail(failure_);

  // Rapid feed per minute becomes per second. exponent_ stays 1 unless SetUpFullRun replaces it
  // with 1/(1 − mc).
  rapidSpeed_ = input_.Rapid / 60;
  exponent_ = 1.0;
  // The negated comparison also fails on a NaN estimate, not only on one that is too large.
  if (!(EstimatePathSteps() <= static_cast<double>(input_.MaxPathSteps))) {
    return Fail(text::Format(emulation_text::kPathTooLong, input_.MaxPathSteps));
  }

  if (fullRun_ && !SetUpFullRun()) return Fail(failure_);

  Replay();
  EndOfRun();

  // A path found too long during the replay wins over a stop: the run reports Failed, not Stopped.
  if (tooLong_) return Fail(text::Format(emulation_text::kPathTooLong, input_.MaxPathSteps));
  if (stopped_) return Report(StageResult::Stopped);
  // Not finite totals would pass for a result, and a NaN force would rewrite every feed.
  if (!std::isfinite(time_) || !std::isfinite(pathLength_) ||
      (samples_ && samples_->Samples() > 0 && !std::isfinite(samples_->LargestAveraged()))) {
    return Fail(std::string(emulation_text::kNotFinite));
  }
  // Only the rows the writer actually filled are judged, with the force exponent. A stop noticed
  // in the pump returns before any motion feed is rewritten and before Duration is set.
  if (protection_) {
    const std::span<TForceDataItem> filled = rows_.first(samples_->RowsFilled());
    if (LowerOverloadedFeeds(filled, exponent_)) operation_.Status |= OperationStatus::kFeedLowered;
    if (!observer_.Pump()) return Report(StageResult::Stopped);
    if (operation_.Status & OperationStatus::kFeedLowered) {
      RewriteMotionFeeds(*operation_.MotionStream, filled, rapidSpeed_);
    }
  }
  operation_.Duration = time_;
  return Report(StageResult::Done);
}

// Each failure sets failure_ and returns false. Run then shows that text through Fail.
bool CuttingEmulation::CheckInputs() {
  auto fail = [this](std::string_view pattern, double value) {
    failure_ = text::Format(pattern, value);
    return false;
  };
  // The box round the contour, widened by the margin.
  double minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0;
  bool any = false;
  for (const ContourSegment& s : input_.Contour) {
    // Both endpoints of every segment widen the box; the first point seeds all five bounds. With
    // an empty contour every bound stays 0.
    for (const auto& [x, y, z] : {std::tuple{s.X1, s.Y1, s.Z1}, std::tuple{s.X2, s.Y2, s.Z2}}) {
      minX = any ? std::min(minX, x) : x;
      maxX = any ? std::max(maxX, x) : x;
      minY = any ? std::min(minY, y) : y;
      maxY = any ? std::max(maxY, y) : y;
      minZ = any ? std::min(minZ, z) : z;
      any = true;
    }
  }
  // Example: FloorRadius 5 and Epsilon 0.01 give a margin of 5 + 0.02 + 2 = 7.02 mm on each side.
  const double margin = input_.FloorRadius + 2 * input_.Epsilon + 2;
  const std::int32_t size = std::clamp(input_.ArraySize, 1, 128);  // the spin's range
  geometry_ = RasterGeometry::Make(minX - margin, maxX + margin, minY - margin, maxY + margin, minZ,
                                   input_.Depth, size * 1048576.0);

  using namespace emulation_text;
  const auto positive = [](double v) { return v > 0 && std::isfinite(v); };
  // Checked before the ranges so that 0 and NaN get their own message; the range below would let 0
  // through.
  if (!(input_.Epsilon > 0)) return fail(kBadEpsilon, input_.Epsilon);
  // Values a machine can have: beyond these a run only makes infinities.
  const struct {
    std::string_view name;
    double value, low, high;
  } ranges[] = {
      {"ErrorOfApproximation", input_.Epsilon, 0, kMaxCoordinate},
      {"FloorRadius", input_.FloorRadius, -kMaxCoordinate, kMaxCoordinate},
      {"Depth", input_.Depth, -kMaxCoordinate, kMaxCoordinate},
      {"ToolD", input_.ToolD, -kMaxCoordinate, kMaxCoordinate},
      {"CutSpeed", input_.CutSpeed, -1e6, 1e6},
      {"Rapid", input_.Rapid, -1e9, 1e9},
  };
  // Written as a negated conjunction so that NaN fails every range as well.
  for (const auto& r : ranges) {
    if (!(r.value >= r.low && r.value <= r.high)) {
      failure_ = text::Format(kBadValue, r.name, text::FloatToStr(r.value));
      return false;
    }
  }
  // A cutting speed or rapid feed this small turns every time into infinity.
  if (input_.CutSpeed > 0 && input_.CutSpeed < 1e-3) {
    failure_ = text::Format(kBadValue, "CutSpeed", text::FloatToStr(input_.CutSpeed));
    return false;
  }
  if (input_.Rapid > 0 && input_.Rapid < 1e-3) {
    failure_ = text::Format(kBadValue, "Rapid", text::FloatToStr(input_.Rapid));
    return false;
  }
  // The spans come from the box built above, so the raster geometry is made before any input is
  // checked. It can therefore hold values from rejected inputs.
  if (!positive(geometry_.SpanX)) return fail(kBadSpanX, geometry_.SpanX);
  if (!positive(geometry_.SpanY)) return fail(kBadSpanY, geometry_.SpanY);
  if (!positive(input_.Depth)) return fail(kBadDepth, input_.Depth);
  if (!positive(input_.ToolD)) return fail(kBadToolD, input_.ToolD);
  if (!(input_.Rapid > 0)) return fail(kBadRapid, input_.Rapid);
  return true;
}

bool CuttingEmulation::SetUpFullRun() {
  observer_.Progress(0, 100);
  const double d = input_.ToolD;
  const double k = geometry_.K;
  // Example: d = 10 mm and K = 4 give round(20) = 20, so halfWindow_ is 10; toolCells_ below
  // becomes round(40) = 40, and never less than 1.
  const std::int64_t diameterCells = RoundToInt64(d / 2 * k);
  halfWindow_ = diameterCells / 2;
  // The cutting speed in m/min becomes mm/s, giving the time between teeth in seconds. Example: d
  // = 10, Z = 4, V = 120 give π·10 / 8000 ≈ 0.00393 s. Without a speed or a tooth, 10000/3 mm/s is
  // used: π·10 / 3333.3 ≈ 0.00942 s.
  toothPeriod_ = input_.CutSpeed > 0 && input_.ToolZ >= 1
                     ? std::numbers::pi * d / (input_.ToolZ * input_.CutSpeed * 1000 / 60)
                     : std::numbers::pi * d / (10000.0 / 3);
  toolCells_ = std::max<std::int64_t>(1, RoundToInt64(d * k));
  const TMaterialConst* material = FindMaterial(input_.MaterialIndex);
  // An unknown material index falls back to material 0.
  if (!material) material = FindMaterial(0);
  kc1_ = material->Kc1;
  oneMinusMc_ = 1 - material->Mc;
  // A mc of exactly 1 would make the exponent divide by zero, so 1 is used instead. Example: mc =
  // 0.25 gives 0.75 and an exponent of about 1.333.
  if (oneMinusMc_ == 0) oneMinusMc_ = 1.0;
  exponent_ = 1 / oneMinusMc_;

  if (input_.Picture && !SetUpPicture()) return false;

  const bool fits = geometry_.NX * geometry_.NY <= kMaxRasterCells &&
                    toolCells_ <= kMaxStencilSide &&
                    (!layout_ || layout_->ToolDiameter <= kMaxStencilSide);
  try {
    // Oversized sizes take the same path as a failed allocation. Both end in the one memory
    // message, and all three objects are reset so none is left half built.
    if (!fits) throw std::bad_alloc();
    raster_ = std::make_unique<HeightRaster>(static_cast<std::int32_t>(geometry_.NX),
                                             static_cast<std::int32_t>(geometry_.NY));
    disc_ = std::make_unique<ToolStencil>(static_cast<std::int32_t>(toolCells_));
    if (layout_) {
      picture_ = std::make_unique<EmulationPicture>(*input_.Picture, *layout_,
                                                    static_cast<std::int32_t>(toolCells_));
    }
  } catch (const std::bad_alloc&) {
    raster_.reset();
    disc_.reset();
    picture_.reset();
    failure_ = std::string(emulation_text::kNoMemory);
    return false;
  }
  crescent_ = disc_->DiagonalCrescent();
  // The literal reference paints in turn.
  if (picture_ && !input_.ReferenceScan) {
    painter_ = FootprintPainter::Start(*picture_, *raster_, *disc_);
  }

  const ForceSeriesSink sink{input_.ForceSeriesShown, input_.ToolLimitLine, input_.SpindelLimitLine,
                             input_.ToolLimitShown, input_.SpindelLimitShown};
  // A sample is needed at its own step only by the force chart, the tool marker and the
  // clip; the literal reference writes each at its step.
  batchedSamples_ =
      !sink.Shown && !input_.PictureVisible && !input_.RecordClip && !input_.ReferenceScan;
  // Rows go to the writer only under protection. Samples are timed per step when shown; otherwise
  // they are batched, keeping averages when a picture exists.
  samples_ = std::make_unique<ForceSampleWriter>(
      halfWindow_, *operation_.ForceSampleStream, protection_ ? rows_ : std::span<TForceDataItem>(),
      limit_, sink, observer_,
      !batchedSamples_ ? ForceSampleWriter::Timing::AtEachStep
      : picture_       ? ForceSampleWriter::Timing::BatchedKeepingAverages
                       : ForceSampleWriter::Timing::Batched);

  if (picture_ && input_.RecordClip) recording_ = observer_.OpenClip(*input_.Picture, *layout_);
  // Without a picture layout the marker has size 0.
  marker_.Size = layout_ ? static_cast<std::int32_t>(layout_->ToolDiameter) : 0;
  return true;
}

bool CuttingEmulation::SetUpPicture() {
  const std::int32_t width = input_.PictureWidth, height = input_.PictureHeight;
  // The side limit is checked before any layout or bitmap is made.
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    failure_ = text::Format(emulation_text::kPictureTooLarge, width, height);
    return false;
  }
  layout_ = PictureLayout::Make(width, height, input_.LineHeight, geometry_, input_.ToolD);
  // The layout is dropped on failure, so later code that tests layout_ sees no picture.
  if (!layout_->ScaleValid() || width <= 0 || height <= 0) {
    layout_.reset();
    failure_ = std::string(emulation_text::kScaleTooSmall);
    return false;
  }
  try {
    *input_.Picture = avi::Dib(width, height, avi::PixelFormat::Bits24, avi::RowOrder::TopDown);
  } catch (const std::exception&) {
    layout_.reset();
    failure_ = std::string(emulation_text::kNoMemory);
    return false;
  }
  // A wide contour is drawn 3 pixels thick, otherwise 1.
  observer_.DrawContour(*input_.Picture, *layout_, input_.Contour, input_.WideContour ? 3 : 1);
  return true;
}

void CuttingEmulation::EndOfRun() {
  if (fullRun_ && picture_) {
    if (batchedSamples_) {
      // Batched samples are flushed before the severe samples are marked, so the marks see every
      // sample.
      samples_->Flush(false);
      MarkSevereSamples();
    }
    PictureInHand();
    // Example: a limit of 100 kgf makes 130 kgf severe. An extra frame is written only when the
    // last averaged force passes it.
    const double severe = 1.3 * limit_;
    const bool overloaded = limit_ > 0 && samples_->LastAveraged() > severe;
    if (recording_ && overloaded) WriteClipFrame();
    marker_.Visible = false;
    observer_.HideToolMarker();
    observer_.PaintOverloadMarks(*input_.Picture, picture_->Marks(),
                                 static_cast<int>(layout_->ToolDiameter));
    if (recording_) {
      WriteClipFrame();
      if (recording_) observer_.CloseClip();
      recording_ = false;
    }
  }
  if (fullRun_) {
    // The raster is handed over before it is released. The painter, started on the picture, raster
    // and disc, is reset before them.
    observer_.RasterDone(*raster_);
    painter_.reset();
    raster_.reset();
    disc_.reset();
    picture_.reset();
    samples_->Finish();
    observer_.Progress(0, 100);
  }
  // Warnings are drawn for every run kind, full or not.
  DrawEmulationWarnings();
}

}  // namespace wb
