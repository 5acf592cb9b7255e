// The planner's entry, its set-up and allocation, the boundary and field on layer 1, and
// how it reports: titles, series, colour grids and clips.
#include "neural/neural_planner.h"

#include <new>
#include <stdexcept>

#include "neural/neural_texts.h"
#include "platform/text/format.h"

namespace wb {
namespace {

namespace msg = neural_text;

}  // namespace

// Copies the input and keeps references to the analysis and the observer. The grids stay empty
// until Setup allocates them.
NeuralPlanner::NeuralPlanner(const NeuralInput& input, NeuralAnalysis& analysis,
                             NeuralObserver& observer)
    : input_(input), analysis_(analysis), observer_(observer) {}

// Closing here means the observer's CloseClip still runs when a stage returned early or an
// exception left the planner.
NeuralPlanner::~NeuralPlanner() { CloseClip(); }

StageResult NeuralPlanner::RunAnalysis() {
  try {
    // RunStages answers 1 done, 0 stopped or -1 failed, and StageResultOf maps that. A bad_alloc
    // escaping any stage becomes the no-memory error box and -1.
    return StageResultOf(RunStages());
  } catch (const std::bad_alloc&) {
    // A work list or the solver's copy of the field that could not grow.
    return StageResultOf(Fail(msg::kNoMemory));
  }
}

int NeuralPlanner::RunStages() {
  int result = Setup();
  if (result != 1) return result;
  // With a reused analysis, stages 4 to 7 are skipped. The clip is closed after stage 7 whether
  // the tracing succeeded or not.
  if (!reuseAnalysis_) {
    if ((result = AnalyseLayer1()) != 1) return result;
    result = TraceExtremumLine();
    if (result == 1) result = SmoothExtremumLine();
    if (result == 1) result = FinishExtremumLine();
    CloseClip();
    if (result != 1) return result;
  }
  ComputeChainBox();
  if (input_.Code == -2 && (result = RefineEngageZones()) != 1) return result;
  TransferToLayer2();
  // copyStopped_ is set by the transfer, so a stop inside it reports 0 even though every stage
  // ran.
  return copyStopped_ ? 0 : 1;
}

NeuralGridKey NeuralPlanner::GridKey() const {
  const NeuralDerived& d = derived_;
  return {d.Nx1, d.Ny1, d.r, d.s1, d.offX1, d.offY1, d.R1, d.Rp1};
}

// Stages 0 to 3: entry, chart reset, set-up checks, allocation and take-over.
int NeuralPlanner::Setup() {
  // Only codes -1, -2 and -3 are neural. Any other returns 0 before the charts are touched.
  if (input_.Code > -1 || input_.Code < -3) return 0;

  charts_ = NeuralCharts{};
  observer_.ChartsReset(charts_);
  // A passing pump goes on whatever it answers, so its result is not checked.
  PassingPump();
  extremumPoints_.clear();
  copyComplete_ = false;

  std::string error;
  if (!DeriveNeuralValues(input_, derived_, error)) return Fail(error);
  const NeuralDerived& d = derived_;

  // An analysis made on other grids is of no use here.
  const NeuralGridKey key = GridKey();
  // Reuse needs a complete analysis made on the same grids. For example, a key differing only in
  // Nx1 clears the analysis, so the layer-1 stages run again.
  if (analysis_.Key && *analysis_.Key != key) analysis_.Clear();
  reuseAnalysis_ = analysis_.Complete() && analysis_.Key == key;

  try {
    // Code -2 refines engage zones on layer 1, so it needs the layer-1 grids even when it reuses
    // the analysis. Otherwise they are released to free memory.
    if (!reuseAnalysis_ || input_.Code == -2) {
      layer1Field_.Allocate(d.Nx1, d.Ny1);
      layer1Mask_.Allocate(d.Nx1, d.Ny1);
    } else {
      layer1Field_.Release();
      layer1Mask_.Release();
    }
    layer2Field_.Allocate(d.Nx2, d.Ny2);
    layer2State_.Allocate(d.Nx2, d.Ny2);
    layer2Zone_.Allocate(d.Nx2, d.Ny2);
    cellList_.reserve(static_cast<std::size_t>(d.Nx1) + d.Ny1);
    extremumMarkers_.assign(3, ExtremumMarker{});
  } catch (const std::exception&) {  // bad_alloc, or length_error for sizes past any limit
    // Everything is released on any failure. That way the single Exists check on layer2Field_
    // below detects a failure at any of the allocations.
    layer1Field_.Release();
    layer1Mask_.Release();
    layer2Field_.Release();
    layer2State_.Release();
    layer2Zone_.Release();
    // Swapping with an empty vector frees the capacity, which clear would keep.
    std::vector<CellXY>().swap(cellList_);
    extremumMarkers_.clear();
  }
  if (!layer2Field_.Exists()) return Fail(msg::kNoMemory);

  // Takes back the layer-1 field saved at stage 4 by a code -1 run, only when its size matches. It
  // is released after the copy, so it is taken once.
  if (input_.Code == -2 && reuseAnalysis_ && layer1Field_.Exists()) {
    Grid<std::uint32_t>& saved = analysis_.SavedLayer1Field;
    if (saved.Nx() == d.Nx1 && saved.Ny() == d.Ny1) {
      layer1Field_ = saved;
      saved.Release();
    }
  }
  // A fresh field starts at 0 before the relaxation.
  if (!reuseAnalysis_) layer1Field_.Fill(0);
  return 1;
}

// Stage 4: the boundary on layer 1 and the first field solve.
int NeuralPlanner::AnalyseLayer1() {
  if (!SetTitle(msg::kTitleAnalysis)) return 0;
  // The mask is shown before the solve and the relaxed field after it.
  if (const BoundaryResult boundary = BuildPocketBoundary(1); boundary != BoundaryResult::Done) {
    return FailBoundary1(boundary);
  }
  ShowLayer1Grid(Layer1View::Mask);
  ShowSeries(NeuralSeries::ContourSeries, true);
  observer_.FitNetworkAxes();
  if (!Pump()) return 0;

  RelaxLayer(RelaxMode::Analysis);
  ShowLayer1Grid(Layer1View::Field);
  observer_.FitNetworkAxes();
  if (!Pump()) return 0;

  // The copy and the key are kept for the code -2 strategy that follows. If the copy cannot be
  // made, only the saved field is dropped and the run goes on.
  if (input_.Code == -1 && input_.VariableStepSpiralNext) {
    try {
      analysis_.SavedLayer1Field = layer1Field_;
      analysis_.Key = GridKey();
    } catch (const std::bad_alloc&) {
      analysis_.SavedLayer1Field.Release();
    }
  }
  return 1;
}

int NeuralPlanner::Fail(std::string_view message) {
  CloseClip();
  observer_.ErrorBox(message);
  return -1;
}

// The progress bar is hidden before the error box appears.
int NeuralPlanner::PathFail(std::string_view message) {
  observer_.ProgressShown(false);
  return Fail(message);
}

int NeuralPlanner::FailBoundary1(BoundaryResult boundary) {
  if (boundary == BoundaryResult::Open) return Fail(msg::kOpenBoundary1);
  if (boundary == BoundaryResult::ToolTooLarge) {
    return Fail(text::Format(msg::kToolLargerThanLayer, input_.Pocket.ToolD));
  }
  // Stopped, like any result other than Open and ToolTooLarge, ends quietly with 0.
  return 0;
}

bool NeuralPlanner::SetTitle(std::string_view title) {
  // The title is stored first, because the observer reads it from charts_.
  charts_.Title = title;
  observer_.TitleChanged(charts_);
  return Pump();
}

void NeuralPlanner::ShowSeries(NeuralSeries series, bool visible) {
  charts_[series].Active = visible;
  SeriesChanged(series);
}

void NeuralPlanner::ShowLayer1Grid(Layer1View view) {
  NeuralGridData& grid = charts_.Grid;
  grid.NumX = layer1Field_.Nx();
  grid.NumZ = layer1Field_.Ny();
  const auto field = layer1Field_.Cells();
  const auto mask = layer1Mask_.Cells();
  grid.Values.resize(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    switch (view) {
      case Layer1View::Mask:
        grid.Values[i] = static_cast<std::uint32_t>(mask[i]);
        break;
      case Layer1View::FieldOutsideEngage:
        // For example, mask 4 with field 57 gives 0, while mask 1 with field 57 gives 57.
        grid.Values[i] = mask[i] == Layer1State::kEngage ? 0 : field[i];
        break;
      case Layer1View::Field:
        grid.Values[i] = field[i];
        break;
    }
  }
  ShowSeries(NeuralSeries::SynapColorGrid, true);
}

void NeuralPlanner::ShowLayer2Grid(Layer2View view) {
  NeuralGridData& grid = charts_.Grid;
  grid.NumX = layer2Field_.Nx();
  grid.NumZ = layer2Field_.Ny();
  if (view == Layer2View::Field) {
    const auto cells = layer2Field_.Cells();
    grid.Values.assign(cells.begin(), cells.end());
  } else {
    // The int32 states are converted to uint32 as they are assigned.
    const auto cells = (view == Layer2View::State ? layer2State_ : layer2Zone_).Cells();
    grid.Values.assign(cells.begin(), cells.end());
  }
  ShowSeries(NeuralSeries::SynapColorGrid, true);
}

void NeuralPlanner::OpenClip(std::string_view title) {
  // A second call while a clip is open does nothing. A cancelled dialog leaves clipOpen_ false, so
  // ClipFrame does nothing.
  if (!input_.Switches.RecordClip || clipOpen_) return;
  clipOpen_ = observer_.OpenClip(title);
}

void NeuralPlanner::ClipFrame() {
  if (clipOpen_) observer_.ClipFrame();
}

void NeuralPlanner::CloseClip() {
  if (!clipOpen_) return;
  // The flag is cleared first, so the destructor, Fail and RunStages reach the observer's
  // CloseClip once.
  clipOpen_ = false;
  observer_.CloseClip();
}

}  // namespace wb
