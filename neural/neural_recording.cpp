#include "neural/neural_recording.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "neural/disposal.h"

namespace wb {
namespace {

struct PumpEvent {
  PlannerPumpKind Kind;
  // The planner waits for the answer to this pump: its number; 0 when it went on.
  std::uint64_t Awaited = 0;
};
// A field solve's start and its fields now and then: what the replay rebuilds a stopped
// solve's field from.
struct SolveStartEvent {
  std::shared_ptr<const FieldSolve> Solve;
};
struct CheckpointEvent {
  long long Sweeps = 0;
  std::shared_ptr<Grid<std::uint32_t>> Field;
};
struct SolveEndEvent {
  bool ProgressReported = false;
};
struct ProgressEvent {
  long long Position = 0, Max = 0;
};
struct TextEvent {
  enum class Kind { Log, ErrorBox, InfoBox } What;
  std::string Text;
};
struct ResetEvent {
  NeuralCharts Charts;
};
struct TitleEvent {
  std::string Title;
};
// A colour grid as a change of the one before: whole, or the cells that changed.
struct GridChange {
  bool Whole = false;
  std::int32_t NumX = 0, NumZ = 0;
  std::vector<std::uint32_t> Values;                           // whole
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Cells;  // index, value
};
// A series as reported: the first points and arrows of its last report stay, these follow.
// A silent one only brings the charts up to date (a series grown between reports).
struct SeriesEvent {
  NeuralSeries Which{};
  bool Active = false;
  bool Silent = false;
  std::size_t KeepPoints = 0, KeepArrows = 0;
  std::vector<ChartPoint> Points;
  std::vector<ChartArrow> Arrows;
  ChartArrow Shape;
  std::unique_ptr<GridChange> Grid;  // SynapColorGrid: null when unchanged
};
struct FitAxesEvent {};
struct ProgressBarEvent {
  bool Shown = false;
  bool Enable = false;  // ProgressEnabled, else ProgressShown
};
struct NonLinearEvent {};
struct PerimeterEvent {
  double BottomMin = 0, BottomMax = 0;
};
struct PageEvent {
  NeuralObserver::Page Page{};
};

using Event = std::variant<PumpEvent, ProgressEvent, TextEvent, ResetEvent, TitleEvent, SeriesEvent,
                           FitAxesEvent, ProgressBarEvent, NonLinearEvent, PerimeterEvent,
                           PageEvent, SolveStartEvent, CheckpointEvent, SolveEndEvent>;

struct Queued {
  Event What;
  std::size_t Bytes = 0;
};

template <class T>
std::size_t BytesOf(const std::vector<T>& v) {
  return v.size() * sizeof(T);
}

std::size_t BytesOf(const NeuralCharts& c) {
  std::size_t n = BytesOf(c.Grid.Values) + c.Title.size();
  for (const NeuralSeriesData& s : c.Series) n += BytesOf(s.Points) + BytesOf(s.Arrows);
  return n;
}

// A field solve's start or a copy of its field: what a stopped solve's field is rebuilt from.
int IsSolvePoint(const Event& e) {
  return std::holds_alternative<SolveStartEvent>(e) || std::holds_alternative<CheckpointEvent>(e);
}

// About what an event holds beyond its own size.
std::size_t BytesOf(const Event& e) {
  std::size_t n = sizeof(Event);
  if (const auto* t = std::get_if<TextEvent>(&e)) n += t->Text.size();
  if (const auto* t = std::get_if<TitleEvent>(&e)) n += t->Title.size();
  if (const auto* r = std::get_if<ResetEvent>(&e)) n += BytesOf(r->Charts);
  if (const auto* s = std::get_if<SeriesEvent>(&e)) {
    n += BytesOf(s->Points) + BytesOf(s->Arrows);
    if (s->Grid) n += BytesOf(s->Grid->Values) + BytesOf(s->Grid->Cells);
  }
  if (const auto* s = std::get_if<SolveStartEvent>(&e)) {
    n += s->Solve->Mask.Cells().size_bytes() + s->Solve->Start.Cells().size_bytes();
    if (s->Solve->Layout) n += s->Solve->Layout->Bytes();
  }
  if (const auto* c = std::get_if<CheckpointEvent>(&e)) n += c->Field->Cells().size_bytes();
  return n;
}

// The change from `kept` to `now`, and `kept` becomes `now`. Whole when the shape changed or
// more than a quarter of the cells did.
std::unique_ptr<GridChange> ChangeOf(NeuralGridData& kept, const NeuralGridData& now) {
  auto change = std::make_unique<GridChange>();
  change->NumX = now.NumX;
  change->NumZ = now.NumZ;
  if (now.NumX == kept.NumX && now.NumZ == kept.NumZ && now.Values.size() == kept.Values.size()) {
    const std::size_t limit = now.Values.size() / 4;
    bool whole = false;
    for (std::size_t i = 0; i < now.Values.size(); ++i) {
      if (now.Values[i] == kept.Values[i]) continue;
      if (change->Cells.size() >= limit) {
        whole = true;
        break;
      }
      change->Cells.emplace_back(static_cast<std::uint32_t>(i), now.Values[i]);
    }
    if (!whole) {
      if (change->Cells.empty()) return nullptr;
      for (const auto& [i, v] : change->Cells) kept.Values[i] = v;
      return change;
    }
    change->Cells.clear();
  }
  change->Whole = true;
  change->Values = now.Values;
  kept = now;
  return change;
}

void Apply(NeuralGridData& grid, const GridChange& change) {
  grid.NumX = change.NumX;
  grid.NumZ = change.NumZ;
  if (change.Whole) {
    grid.Values = change.Values;
    return;
  }
  for (const auto& [i, v] : change.Cells) {
    if (i < grid.Values.size()) grid.Values[i] = v;
  }
}

// How many of `kept` begin `now`. Quick: a series that grew with its last kept point in
// place is taken to have kept the ones before it (series grow between reports only so).
template <class T>
std::size_t CommonStart(const std::vector<T>& kept, const std::vector<T>& now, bool quick) {
  if (kept.size() > now.size()) return 0;
  if (quick) {
    return kept.empty() || kept.back() == now[kept.size() - 1] ? kept.size() : 0;
  }
  return std::equal(kept.begin(), kept.end(), now.begin()) ? kept.size() : 0;
}

// What `now` adds to `kept`: the points after those they share at their start, which are
// counted. `kept` becomes `now`.
template <class T>
std::size_t Change(std::vector<T>& kept, const std::vector<T>& now, std::vector<T>& added,
                   bool quick = false) {
  const std::size_t keep = CommonStart(kept, now, quick);
  added.assign(now.begin() + static_cast<std::ptrdiff_t>(keep), now.end());
  kept.resize(keep);
  kept.insert(kept.end(), added.begin(), added.end());
  return keep;
}

template <class T>
void Apply(std::vector<T>& content, std::size_t keep, const std::vector<T>& more) {
  content.resize(std::min(keep, content.size()));
  content.insert(content.end(), more.begin(), more.end());
}

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

class NeuralRecording::Impl : public NeuralObserver, private SolveLog {
 public:
  bool Pump() override { return PlannerPump(sent_, {}); }
  bool PlannerPump(const NeuralCharts& charts, const PlannerPumpKind& kind) override {
    // A solve's pump that the replay, having shown everything before it, waits for is
    // answered before the solve goes on: a stop there ends the solve on the sweep the window
    // shows, as in place, and no field has to be rebuilt.
    std::uint64_t awaited = 0;
    if (kind.Sweeps >= 0) {
      std::lock_guard lock(mutex_);
      if (waiting_ && events_.empty()) awaited = ++pumpsAwaited_;
    }
    // What grew since its last report comes first, so that a replay stopped at this pump
    // holds the charts as the planner does.
    for (int s = 0; s < kNeuralSeriesCount; ++s) {
      const auto which = static_cast<NeuralSeries>(s);
      if (which != NeuralSeries::SynapColorGrid) Report(which, charts, true);
    }
    Add(PumpEvent{kind, awaited});
    bool go = true;
    if (awaited != 0) {
      std::unique_lock lock(mutex_);
      room_.wait(
          lock, [&] { return answered_ >= awaited || cancelled_.load(std::memory_order_acquire); });
      go = !(answered_ >= awaited && !answer_);
    }
    Hold();
    return go && !cancelled_.load(std::memory_order_acquire);
  }
  bool Abandoned() const override { return abandoned_.load(std::memory_order_acquire); }
  SolveLog* Solves() override { return this; }
  void Progress(long long position, long long max) override {
    Add(ProgressEvent{position, max});
    Hold();
  }
  void Log(std::string_view line) override {
    Add(TextEvent{TextEvent::Kind::Log, std::string(line)});
  }
  void ErrorBox(std::string_view text) override {
    Add(TextEvent{TextEvent::Kind::ErrorBox, std::string(text)});
  }
  void InfoBox(std::string_view text) override {
    Add(TextEvent{TextEvent::Kind::InfoBox, std::string(text)});
  }
  void ChartsReset(const NeuralCharts& charts) override {
    sent_ = charts;
    Add(ResetEvent{charts});
  }
  void TitleChanged(const NeuralCharts& charts) override {
    sent_.Title = charts.Title;
    Add(TitleEvent{charts.Title});
  }
  void SeriesChanged(NeuralSeries which, const NeuralCharts& charts) override {
    Report(which, charts, false);
  }
  void FitNetworkAxes() override { Add(FitAxesEvent{}); }
  void ProgressEnabled(bool enabled) override { Add(ProgressBarEvent{enabled, true}); }
  void ProgressShown(bool shown) override { Add(ProgressBarEvent{shown, false}); }
  void NonLinearChartShown() override { Add(NonLinearEvent{}); }
  void PerimeterChartShown(double bottomMin, double bottomMax) override {
    Add(PerimeterEvent{bottomMin, bottomMax});
  }
  void PageShown(Page page) override { Add(PageEvent{page}); }

  void Finish() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
      // The planner's side of the charts is not needed any more.
      sent_ = NeuralCharts{};
    }
    ready_.notify_all();
  }
  void Abandon() {
    abandoned_.store(true, std::memory_order_release);
    Cancel();
  }
  void Cancel() {
    cancelled_.store(true, std::memory_order_release);
    const PauseGate* gate = nullptr;
    {
      std::lock_guard lock(mutex_);
      gate = gate_;
    }
    room_.notify_all();
    if (gate) gate->Wake();
  }
  void HoldTo(const PauseGate* gate, std::size_t budget) {
    std::lock_guard lock(mutex_);
    gate_ = gate;
    budget_ = budget;
  }
  std::size_t HeldBytes() const {
    std::lock_guard lock(mutex_);
    return held_;
  }

  bool Replay(NeuralObserver& target, std::chrono::milliseconds idle) {
    const bool shown = ReplayUntilStopped(target, idle);
    disposal_.Free();
    return shown;
  }
  const NeuralCharts& StoppedCharts() const { return shown_; }

 private:
  bool ReplayUntilStopped(NeuralObserver& target, std::chrono::milliseconds idle) {
    std::deque<Queued> batch;
    bool forwarded = false;  // the planner was told to stop: everything it reports is shown
    for (;;) {
      bool over = false;
      {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        ready_.wait_for(lock, idle, [&] { return !events_.empty() || finished_; });
        waiting_ = false;
        batch.swap(events_);
        over = finished_ && batch.empty();
      }
      if (over) return true;
      if (batch.empty()) {
        // Nothing came for a while: the window is served meanwhile, and a stop goes to the
        // planner, which stops at its next pump as it would in place.
        if (!target.Pump() && !forwarded && !plannerStopped_) {
          forwarded = true;
          Cancel();
        }
        continue;
      }
      for (; !batch.empty(); batch.pop_front()) {
        if (solveStopped_) {
          DropStoppedSolve(batch);
          if (batch.empty()) break;
        }
        const Queued& q = batch.front();
        const bool unmade = Unmade(q.What);
        Follow(q.What);
        const bool go = unmade || Show(q.What, target);
        const auto* pump = std::get_if<PumpEvent>(&q.What);
        if (pump != nullptr && pump->Awaited != 0) Answer(pump->Awaited, go);
        Release(q.Bytes, IsSolvePoint(q.What));
        if (unmade) disposal_.Keep(std::move(batch.front().What));
        if (go || forwarded) continue;
        const PlannerPumpKind& kind = pump->Kind;
        // The planner waited for this answer: its solve ends on this sweep, it is stopped
        // as the window is, and what it reports next is what it reports in place.
        if (kind.Sweeps >= 0 && pump->Awaited != 0) {
          plannerStopped_ = true;
          continue;
        }
        if (kind.Sweeps >= 0) {
          // A field solve stops here, in the sweep the planner may have left behind: the
          // rest of its sweeps is not shown, the field it reached is (rebuilt), and the
          // planner, of no further use, stops.
          StopSolve(kind.Sweeps);
          continue;
        }
        if (kind.Passing) continue;
        // Stopped where the planner stops.
        if (kind.HidesBar) target.ProgressShown(false);
        return false;
      }
    }
  }

  // SolveLog: the planner's field solves travel with its reports, in their order.
  void Started(const FieldSolve& solve) override {
    auto kept = std::make_shared<FieldSolve>(solve);
    // Here, on the planner's thread, rather than on the window's when it stops the solve.
    kept->Layout = MakeOneBandLayout(kept->Mask, kept->Mode);
    Add(SolveStartEvent{std::move(kept)});
  }
  void Copied(long long sweeps, const Grid<std::uint32_t>& field) override {
    if (Abandoned()) return;  // nobody rebuilds from it
    Add(CheckpointEvent{sweeps, std::make_shared<Grid<std::uint32_t>>(field)});
  }
  void Ended(bool progressReported) override { Add(SolveEndEvent{progressReported}); }
  bool Behind() const override {
    std::lock_guard lock(mutex_);
    return solvePointsAhead_ > 0;
  }

  void StopSolve(long long sweeps) {
    solveStopped_ = true;
    plannerStopped_ = true;
    // Its reports up to the solve's end are not shown: it may leave the solve at once.
    Abandon();
    if (solves_.Solving()) {
      SolveHistory::Spent spent;
      stoppedField_ = solves_.TakeFieldAt(sweeps, &spent);
      disposal_.Keep(std::move(spent));
    }
  }

  // The reports of a solve the replay stopped go unshown up to its end, all at once: a
  // planner far ahead leaves thousands of them.
  void DropStoppedSolve(std::deque<Queued>& batch) {
    const auto end = std::find_if(batch.begin(), batch.end(), [](const Queued& q) {
      return std::holds_alternative<SolveEndEvent>(q.What);
    });
    std::deque<Queued> dropped;
    if (end == batch.end()) {
      dropped.swap(batch);
    } else {
      dropped.assign(std::make_move_iterator(batch.begin()), std::make_move_iterator(end));
      batch.erase(batch.begin(), end);
    }
    std::size_t bytes = 0;
    int solvePoints = 0;
    for (const Queued& q : dropped) {
      bytes += q.Bytes;
      solvePoints += IsSolvePoint(q.What);
    }
    Release(bytes, solvePoints);
    disposal_.Keep(std::move(dropped));
  }

  // Whether the planner would not have made this report in place: the later sweeps of a
  // solve the replay stopped, and the bar's reset after it when the window never saw the
  // solve's progress.
  bool Unmade(const Event& event) const {
    return solveStopped_ || (resetUnmade_ && std::holds_alternative<ProgressEvent>(event));
  }

  // The replay's side of the field solves, as the reports go by.
  void Follow(const Event& event) {
    if (solveStopped_) {
      if (const auto* end = std::get_if<SolveEndEvent>(&event)) {
        solveStopped_ = false;
        resetUnmade_ = end->ProgressReported && !progressInSolve_;
        disposal_.Keep(solves_.Ended());
      }
      return;
    }
    if (std::holds_alternative<ProgressEvent>(event)) resetUnmade_ = false;
    if (const auto* start = std::get_if<SolveStartEvent>(&event)) {
      solves_.Started(start->Solve);
      progressInSolve_ = false;
    } else if (const auto* c = std::get_if<CheckpointEvent>(&event)) {
      solves_.Copied(c->Sweeps, c->Field);
    } else if (const auto* bar = std::get_if<ProgressBarEvent>(&event)) {
      if (bar->Enable && bar->Shown) progressInSolve_ = true;
    } else if (std::holds_alternative<SolveEndEvent>(event)) {
      solves_.Ended();
    }
  }

  void Report(NeuralSeries which, const NeuralCharts& charts, bool silent) {
    const NeuralSeriesData& now = charts[which];
    NeuralSeriesData& kept = sent_[which];
    SeriesEvent e;
    e.Which = which;
    e.Active = now.Active;
    e.Shape = now.Shape;
    e.Silent = silent;
    // An abandoned planner's grids are shown only where a stopped solve's rebuilt field
    // takes their place: no change is worked out for them.
    if (which == NeuralSeries::SynapColorGrid && !Abandoned()) {
      e.Grid = ChangeOf(sent_.Grid, charts.Grid);
    }
    // Points and arrows as a change of what the last report left.
    e.KeepPoints = Change(kept.Points, now.Points, e.Points, silent);
    e.KeepArrows = Change(kept.Arrows, now.Arrows, e.Arrows, silent);
    const bool same = e.KeepPoints == kept.Points.size() && e.Points.empty() &&
                      e.KeepArrows == kept.Arrows.size() && e.Arrows.empty() &&
                      kept.Active == now.Active && kept.Shape == now.Shape;
    kept.Active = now.Active;
    kept.Shape = now.Shape;
    if (silent && same) return;
    Add(std::move(e));
  }

  void Add(Event e) {
    const std::size_t bytes = BytesOf(e);
    {
      std::unique_lock lock(mutex_);
      // Room for it first, unless nothing is held (one report may pass the budget alone).
      room_.wait(lock, [&] {
        return held_ == 0 || held_ + bytes <= budget_ || cancelled_.load(std::memory_order_acquire);
      });
      held_ += bytes;
      solvePointsAhead_ += IsSolvePoint(e);
      events_.push_back({std::move(e), bytes});
    }
    ready_.notify_one();
  }

  // A stop stays: every later pump of the planner says stop too, as the window's do.
  void Answer(std::uint64_t pump, bool go) {
    {
      std::lock_guard lock(mutex_);
      answered_ = pump;
      answer_ = go;
      if (!go) cancelled_.store(true, std::memory_order_release);
    }
    room_.notify_all();
  }

  // The replay is done with reports holding `bytes`, `solvePoints` of them solve points.
  void Release(std::size_t bytes, int solvePoints) {
    {
      std::lock_guard lock(mutex_);
      held_ -= bytes;
      solvePointsAhead_ -= solvePoints;
    }
    room_.notify_all();
  }

  void Hold() {
    if (gate_) gate_->Hold(cancelled_);
  }

  // One report on the target; false when it is a pump that says stop.
  bool Show(const Event& event, NeuralObserver& target) {
    return std::visit(
        Overloaded{
            [&](const PumpEvent&) { return target.Pump(); },
            [&](const ProgressEvent& e) { return target.Progress(e.Position, e.Max), true; },
            [&](const TextEvent& e) {
              switch (e.What) {
                case TextEvent::Kind::Log:
                  target.Log(e.Text);
                  break;
                case TextEvent::Kind::ErrorBox:
                  target.ErrorBox(e.Text);
                  break;
                case TextEvent::Kind::InfoBox:
                  target.InfoBox(e.Text);
                  break;
              }
              return true;
            },
            [&](const ResetEvent& e) {
              shown_ = e.Charts;
              return target.ChartsReset(shown_), true;
            },
            [&](const TitleEvent& e) {
              shown_.Title = e.Title;
              return target.TitleChanged(shown_), true;
            },
            [&](const SeriesEvent& e) {
              NeuralSeriesData& s = shown_[e.Which];
              s.Active = e.Active;
              s.Shape = e.Shape;
              Apply(s.Points, e.KeepPoints, e.Points);
              Apply(s.Arrows, e.KeepArrows, e.Arrows);
              if (e.Grid) Apply(shown_.Grid, *e.Grid);
              if (e.Which == NeuralSeries::SynapColorGrid && stoppedField_) {
                // The field a stopped solve reached, shown where the planner shows its own.
                shown_.Grid.NumX = stoppedField_->Nx();
                shown_.Grid.NumZ = stoppedField_->Ny();
                disposal_.Keep(std::move(shown_.Grid.Values));
                shown_.Grid.Values = stoppedField_->TakeCells();
                stoppedField_.reset();
              }
              if (!e.Silent) target.SeriesChanged(e.Which, shown_);
              return true;
            },
            [&](const FitAxesEvent&) { return target.FitNetworkAxes(), true; },
            [&](const ProgressBarEvent& e) {
              if (e.Enable) {
                target.ProgressEnabled(e.Shown);
              } else {
                target.ProgressShown(e.Shown);
              }
              return true;
            },
            [&](const NonLinearEvent&) { return target.NonLinearChartShown(), true; },
            [&](const PerimeterEvent& e) {
              return target.PerimeterChartShown(e.BottomMin, e.BottomMax), true;
            },
            [&](const PageEvent& e) { return target.PageShown(e.Page), true; },
            [&](const SolveStartEvent&) { return true; },
            [&](const CheckpointEvent&) { return true; },
            [&](const SolveEndEvent&) { return true; },
        },
        event);
  }

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<Queued> events_;  // reported, not yet shown
  std::size_t held_ = 0;       // bytes reported and not yet shown
  std::size_t budget_ = std::numeric_limits<std::size_t>::max();
  const PauseGate* gate_ = nullptr;
  bool finished_ = false;
  bool waiting_ = false;            // the replay has shown every report and waits for more
  int solvePointsAhead_ = 0;        // solve starts and field copies the replay has not reached
  std::uint64_t pumpsAwaited_ = 0;  // the planner's side
  std::uint64_t answered_ = 0;      // the last pump answered, and its answer
  bool answer_ = true;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> abandoned_{false};
  NeuralCharts sent_;   // the charts as the reports so far carried them (the planner's side)
  NeuralCharts shown_;  // the same, rebuilt from the reports (the window's side)

  // The window's side of the field solves, and a solve the replay stopped: its field, shown
  // where the planner shows its own.
  SolveHistory solves_;
  bool progressInSolve_ = false;  // the solve begun last has enabled the bar
  bool solveStopped_ = false;     // its later reports are not shown, up to its end
  bool resetUnmade_ = false;      // nor the bar's reset after that end
  bool plannerStopped_ = false;   // a solve was stopped: the planner leaves
  std::optional<Grid<std::uint32_t>> stoppedField_;
  Disposal disposal_;  // what a stopped solve left, freed once the replay ends
};

void PauseGate::Set(bool paused) {
  {
    std::lock_guard lock(mutex_);
    paused_ = paused;
  }
  changed_.notify_all();
}

void PauseGate::Hold(const std::atomic<bool>& cancelled) const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !paused_ || cancelled.load(std::memory_order_acquire); });
}

void PauseGate::Wake() const {
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

NeuralRecording::NeuralRecording() : impl_(std::make_unique<Impl>()) {}
NeuralRecording::~NeuralRecording() = default;
NeuralObserver& NeuralRecording::Recorder() { return *impl_; }
void NeuralRecording::Finish() { impl_->Finish(); }
void NeuralRecording::Abandon() { impl_->Abandon(); }
void NeuralRecording::HoldTo(const PauseGate* gate, std::size_t budget) {
  impl_->HoldTo(gate, budget);
}
std::size_t NeuralRecording::HeldBytes() const { return impl_->HeldBytes(); }
bool NeuralRecording::Replay(NeuralObserver& target, std::chrono::milliseconds idle) {
  return impl_->Replay(target, idle);
}
const NeuralCharts& NeuralRecording::StoppedCharts() const { return impl_->StoppedCharts(); }

}  // namespace wb
