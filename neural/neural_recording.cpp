#include "neural/neural_recording.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace wb {
namespace {

struct PumpEvent {};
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
// A series as reported: the first points and arrows of its last report stay, these follow.
struct SeriesEvent {
  NeuralSeries Which{};
  bool Active = false;
  std::size_t KeepPoints = 0, KeepArrows = 0;
  std::vector<ChartPoint> Points;
  std::vector<ChartArrow> Arrows;
  ChartArrow Shape;
  std::unique_ptr<NeuralGridData> Grid;  // SynapColorGrid: null when unchanged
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
struct BoundaryEvent {
  int Layer = 0;
  Grid<std::int32_t> States;
};
struct ReleaseEvent {
  Grid<std::uint32_t> Field;
  Grid<std::int32_t> Mask;
};

using Event = std::variant<PumpEvent, ProgressEvent, TextEvent, ResetEvent, TitleEvent, SeriesEvent,
                           FitAxesEvent, ProgressBarEvent, NonLinearEvent, PerimeterEvent,
                           PageEvent, BoundaryEvent, ReleaseEvent>;

// How many of `kept` begin `now`.
template <class T>
std::size_t CommonStart(const std::vector<T>& kept, const std::vector<T>& now) {
  if (kept.size() > now.size() || !std::equal(kept.begin(), kept.end(), now.begin())) return 0;
  return kept.size();
}

// What `now` adds to `kept`: the points after those they share at their start, which are
// counted. `kept` becomes `now`.
template <class T>
std::size_t Change(std::vector<T>& kept, const std::vector<T>& now, std::vector<T>& added) {
  const std::size_t keep = CommonStart(kept, now);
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

class NeuralRecording::Impl : public NeuralObserver {
 public:
  bool Pump() override {
    Add(PumpEvent{});
    return !cancelled_.load(std::memory_order_acquire);
  }
  void Progress(long long position, long long max) override { Add(ProgressEvent{position, max}); }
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
  void TitleChanged(const NeuralCharts& charts) override { Add(TitleEvent{charts.Title}); }
  void SeriesChanged(NeuralSeries which, const NeuralCharts& charts) override {
    const NeuralSeriesData& now = charts[which];
    NeuralSeriesData& kept = sent_[which];
    SeriesEvent e;
    e.Which = which;
    e.Active = now.Active;
    e.Shape = now.Shape;
    if (which == NeuralSeries::SynapColorGrid) {
      const NeuralGridData& grid = charts.Grid;
      if (grid.NumX != sent_.Grid.NumX || grid.NumZ != sent_.Grid.NumZ ||
          grid.Values != sent_.Grid.Values) {
        sent_.Grid = grid;
        e.Grid = std::make_unique<NeuralGridData>(grid);
      }
    }
    // Points and arrows as a change of what the last report left.
    e.KeepPoints = Change(kept.Points, now.Points, e.Points);
    e.KeepArrows = Change(kept.Arrows, now.Arrows, e.Arrows);
    kept.Active = now.Active;
    kept.Shape = now.Shape;
    Add(std::move(e));
  }
  void FitNetworkAxes() override { Add(FitAxesEvent{}); }
  void ProgressEnabled(bool enabled) override { Add(ProgressBarEvent{enabled, true}); }
  void ProgressShown(bool shown) override { Add(ProgressBarEvent{shown, false}); }
  void NonLinearChartShown() override { Add(NonLinearEvent{}); }
  void PerimeterChartShown(double bottomMin, double bottomMax) override {
    Add(PerimeterEvent{bottomMin, bottomMax});
  }
  void PageShown(Page page) override { Add(PageEvent{page}); }
  void BoundaryBuilt(int layer, const Grid<std::int32_t>& states) override {
    Add(BoundaryEvent{layer, states});
  }
  void Layer1Released(const Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask) override {
    Add(ReleaseEvent{field, mask});
  }

  void Finish() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    ready_.notify_all();
  }
  void Cancel() { cancelled_.store(true, std::memory_order_release); }

  bool Replay(NeuralObserver& target, std::chrono::milliseconds idle) {
    std::deque<Event> batch;
    for (;;) {
      bool over = false;
      {
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, idle, [&] { return !events_.empty() || finished_; });
        batch.swap(events_);
        over = finished_ && batch.empty();
      }
      if (over) return true;
      // Nothing came for a while: the window is served meanwhile.
      if (batch.empty() && !target.Pump()) return false;
      for (; !batch.empty(); batch.pop_front()) {
        if (!Show(batch.front(), target)) return false;
      }
    }
  }

 private:
  void Add(Event e) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(e));
    }
    ready_.notify_one();
  }

  // One report on the target; false when its pump says stop.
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
              if (e.Grid) shown_.Grid = *e.Grid;
              return target.SeriesChanged(e.Which, shown_), true;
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
            [&](const BoundaryEvent& e) { return target.BoundaryBuilt(e.Layer, e.States), true; },
            [&](const ReleaseEvent& e) { return target.Layer1Released(e.Field, e.Mask), true; },
        },
        event);
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Event> events_;  // reported, not yet shown
  bool finished_ = false;
  std::atomic<bool> cancelled_{false};
  NeuralCharts sent_;   // the charts as the reports so far carried them (the planner's side)
  NeuralCharts shown_;  // the same, rebuilt from the reports (the window's side)
};

NeuralRecording::NeuralRecording() : impl_(std::make_unique<Impl>()) {}
NeuralRecording::~NeuralRecording() = default;
NeuralObserver& NeuralRecording::Recorder() { return *impl_; }
void NeuralRecording::Finish() { impl_->Finish(); }
void NeuralRecording::Cancel() { impl_->Cancel(); }
bool NeuralRecording::Replay(NeuralObserver& target, std::chrono::milliseconds idle) {
  return impl_->Replay(target, idle);
}

}  // namespace wb
