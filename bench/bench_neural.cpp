// The field solver of the neural planner on the rectangle 100 x 60 mm of
// tests/data/neural/rectangle_100x60.json (D 10, step 40 %, Epsilon 0.1) at layer-1 sizes 64, 128,
// 256 and 512: sweeps, cell updates per second and time of the relaxation in the analysis (first
// solve; figures ending in 0) and in the engage-zone refinement of the variable-step spiral (ending
// in 1), on one thread, on two, on the cores present, as the window chooses, and for the plain
// reference sweep. Every run's fields are compared with the one-thread run.
//
// Then the whole planner: the three neural strategies of the rectangle one after another at
// the default layers (256 and 512), the later two reusing the analysis, with the time of
// every stage; and the peak memory of the constant-step spiral with layer 2 at 4096 and
// layer 1 at 256.
//
// Last, a Stop during the first field solve on the largest layers the Setup page allows
// (2048 x 2048, the solve taking hours): the time from the Stop to the planner's return, in
// place (the Stop seen at the solver's next pump), and planned ahead with the replay waiting
// for the planner ("behind") or the plan seconds ahead of it ("ahead": the Stop a few sweeps
// past the last copy of the field the replay holds, and "far" from it), to the replay's end
// and the planner's thread told to leave, as the window ends a plan stopped in a solve (the
// thread's end, waited for later, is shown beside it). The window's own work after that
// (drawing the field) is not counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bench/bench_main.h"
#include "model/records.h"
#include "neural/neural_plan_ahead.h"
#include "neural/neural_planner.h"
#include "neural/neural_recording.h"
#include "tools/wbtool/case_file.h"

namespace {

struct Run {
  wb::RelaxStats analysis, refinement;
  long long cells = 0;  // interior cells swept per sweep
  bool identical = true;
};

// size index -> solver ("1", "2", "N", "A", "ref") -> run
std::map<int, std::map<std::string, Run>> results;
std::map<int, wb::Grid<std::uint32_t>> referenceFields;

class FieldKeeper : public wb::NeuralObserver {
 public:
  void Layer1Released(const wb::Grid<std::uint32_t>& field,
                      const wb::Grid<std::int32_t>&) override {
    Field = field;
  }
  wb::Grid<std::uint32_t> Field;
};

wb::NeuralInput Rectangle(int sizeIndex, int threads, bool reference) {
  static const wbtool::CaseFile scene = wbtool::ReadCaseFile(
      wb_bench::DataPath("neural/rectangle_100x60.json"), {.OwnKeys = {}, .NeedsContour = true});
  wb::NeuralInput input;
  input.Code = -2;  // the strategy with the engage-zone refinement
  input.Pocket = scene.Pocket;
  input.Contour = scene.Contour;
  input.Epsilon = scene.Setup.ErrorOfApproximation;
  input.Layer1SizeIndex = sizeIndex;
  input.Layer2SizeIndex = std::max(0, sizeIndex - 1);
  input.SolverThreads = threads;
  input.ReferenceSolver = reference;
  return input;
}

void Relax(benchmark::State& state, int threads, bool reference, const char* name) {
  const int sizeIndex = static_cast<int>(state.range(0));
  Run run;
  for (auto _ : state) {
    wb::NeuralAnalysis analysis;
    FieldKeeper keeper;
    wb::NeuralPlanner planner(Rectangle(sizeIndex, threads, reference), analysis, keeper);
    if (planner.RunAnalysis() != wb::StageResult::Done) {
      state.SkipWithError("the analysis failed");
      return;
    }
    run.analysis = planner.Relax(wb::RelaxMode::Analysis);
    run.refinement = planner.Relax(wb::RelaxMode::EngageRefinement);
    run.cells = static_cast<long long>(planner.Derived().Nx1 - 2) * (planner.Derived().Ny1 - 2);
    auto [it, fresh] = referenceFields.try_emplace(sizeIndex, keeper.Field);
    run.identical = fresh || it->second == keeper.Field;
  }
  auto rate = [&](const wb::RelaxStats& s) { return s.Sweeps * double(run.cells) / s.Seconds; };
  state.counters["sweeps0"] = double(run.analysis.Sweeps);
  state.counters["sweeps1"] = double(run.refinement.Sweeps);
  state.counters["upd/s0"] = rate(run.analysis);
  state.counters["upd/s1"] = rate(run.refinement);
  state.counters["threads"] = run.analysis.Threads;
  results[sizeIndex][name] = run;
}

const int kCores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

void Args(benchmark::internal::Benchmark* b, int last) {
  for (int i = 0; i <= last; ++i) b->Arg(i);
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}

// The one-thread run goes first: it makes the fields the others are compared with.
BENCHMARK_CAPTURE(Relax, one_thread, 1, false, "1")->Apply([](auto* b) { Args(b, 3); });
BENCHMARK_CAPTURE(Relax, two_threads, 2, false, "2")->Apply([](auto* b) { Args(b, 3); });
BENCHMARK_CAPTURE(Relax, all_cores, kCores, false, "N")->Apply([](auto* b) { Args(b, 3); });
// The window's own choice: threads 0, pipelined bands and one band taking turns.
BENCHMARK_CAPTURE(Relax, automatic, 0, false, "A")->Apply([](auto* b) { Args(b, 3); });
BENCHMARK_CAPTURE(Relax, reference, 1, true, "ref")->Apply([](auto* b) { Args(b, 2); });

const wb_bench::Summary kSummary([] {
  std::printf("\nRelaxation of the rectangle 100 x 60 mm (layer 1 n x n cells by its index):\n");
  std::printf("%-5s %-4s %4s %3s %8s %10s %9s %8s %10s %9s %s\n", "size", "run", "grid", "thr",
              "sweeps0", "upd/s0", "time0 s", "sweeps1", "upd/s1", "time1 s", "same field");
  for (const auto& [index, runs] : results) {
    for (const char* name : {"1", "2", "N", "A", "ref"}) {
      const auto it = runs.find(name);
      if (it == runs.end()) continue;
      const Run& r = it->second;
      auto rate = [&](const wb::RelaxStats& s) { return s.Sweeps * double(r.cells) / s.Seconds; };
      std::printf("%-5d %-4s %4d %3d %8lld %10.3g %9.4f %8lld %10.3g %9.4f %s\n", 64 << index, name,
                  index, r.analysis.Threads, r.analysis.Sweeps, rate(r.analysis),
                  r.analysis.Seconds, r.refinement.Sweeps, rate(r.refinement), r.refinement.Seconds,
                  r.identical ? "yes" : "NO");
    }
    const auto one = runs.find("1"), ref = runs.find("ref");
    if (one != runs.end() && ref != runs.end()) {
      std::printf("      speed-up of one thread over the reference sweep: %.2f (analysis)\n",
                  ref->second.analysis.Seconds / one->second.analysis.Seconds);
    }
  }
});

// ---- The whole planner ---------------------------------------------------------------------

// The time of every stage, from the title that opens it to the next one.
class StageClock : public wb::NeuralObserver {
 public:
  using Clock = std::chrono::steady_clock;
  void TitleChanged(const wb::NeuralCharts& charts) override { Mark(charts.Title); }
  void Mark(const std::string& title) { marks.push_back({title, Clock::now()}); }
  std::vector<std::pair<std::string, Clock::time_point>> marks;
};

struct StrategyRun {
  int result = 0;
  std::vector<std::pair<std::string, double>> stages;  // title, seconds, in order
  double total = 0;
};
std::vector<StrategyRun> strategyRuns;

StrategyRun RunStrategy(const wb::NeuralInput& input, wb::NeuralAnalysis& analysis) {
  wb::TPocketData pocket = input.Pocket;
  auto op = wb::NewOperation(&pocket, 5 - input.Code);
  op->Code = input.Code;
  StageClock clock;
  clock.Mark("(set-up)");
  wb::NeuralPlanner planner(input, analysis, clock);
  StrategyRun run;
  run.result = wb::StageResultCode(planner.Generate(*op));
  clock.Mark("(end)");
  for (std::size_t i = 0; i + 1 < clock.marks.size(); ++i) {
    const double s =
        std::chrono::duration<double>(clock.marks[i + 1].second - clock.marks[i].second).count();
    run.stages.push_back({clock.marks[i].first, s});
    run.total += s;
  }
  return run;
}

void Strategies(benchmark::State& state) {
  for (auto _ : state) {
    strategyRuns.clear();
    wb::NeuralAnalysis analysis;
    for (std::int32_t code : {-1, -2, -3}) {
      wb::NeuralInput input = Rectangle(2, 0, false);
      input.Code = code;
      input.Layer2SizeIndex = 1;
      input.VariableStepSpiralNext = true;
      strategyRuns.push_back(RunStrategy(input, analysis));
      if (strategyRuns.back().result != 1) state.SkipWithError("a strategy failed");
    }
  }
  double total = 0;
  for (const StrategyRun& r : strategyRuns) total += r.total;
  state.counters["total_s"] = total;
}
BENCHMARK(Strategies)->Iterations(1)->Unit(benchmark::kMillisecond);

// VmHWM of the process in MB, after the peak was reset at the start of the run.
double PeakMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}
double peakMb = -1;
StrategyRun peakRun;

void PeakMemory(benchmark::State& state) {
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";
    wb::NeuralAnalysis analysis;
    wb::NeuralInput input = Rectangle(2, 0, false);
    input.Code = -1;
    input.Layer2SizeIndex = 4;
    peakRun = RunStrategy(input, analysis);
    peakMb = PeakMb();
  }
  state.counters["peak_MB"] = peakMb;
}
BENCHMARK(PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

const wb_bench::Summary kStrategiesSummary([] {
  if (!strategyRuns.empty()) {
    std::printf(
        "\nThe three neural strategies of the rectangle 100 x 60 mm, layers 256 and 512, "
        "the analysis reused (seconds per stage):\n");
    const char* names[] = {"-1", "-2", "-3"};
    for (std::size_t k = 0; k < strategyRuns.size(); ++k) {
      std::printf("code %s (result %d), %.3f s in all:\n", names[k], strategyRuns[k].result,
                  strategyRuns[k].total);
      for (const auto& [title, seconds] : strategyRuns[k].stages) {
        std::printf("  %8.3f  %s\n", seconds, title.c_str());
      }
    }
    double total = 0;
    for (const StrategyRun& r : strategyRuns) total += r.total;
    std::printf("all three: %.3f s\n", total);
  }
  if (peakMb >= 0) {
    std::printf(
        "\nConstant-step spiral, layer 1 256, layer 2 4096: result %d, %.2f s, "
        "peak resident memory %.0f MB\n",
        peakRun.result, peakRun.total, peakMb);
    for (const auto& [title, seconds] : peakRun.stages) {
      std::printf("  %8.3f  %s\n", seconds, title.c_str());
    }
  }
});

// ---- A Stop during a field solve on the largest layers -------------------------------------

using StopClock = std::chrono::steady_clock;

// A window that the user stops: every pump says stop from the moment `stopAt` is set.
class StoppingWindow : public wb::NeuralObserver {
 public:
  bool Pump() override {
    if (solving.load() && stopWhenPumps > 0 && ++pumps == stopWhenPumps) Stop();
    return !stopped.load();
  }
  void Stop() {
    if (stopped.exchange(true)) return;
    stopAt = StopClock::now();
  }
  void ProgressEnabled(bool enabled) override { solving = enabled; }
  std::atomic<bool> stopped{false};
  StopClock::time_point stopAt;
  long long pumps = 0;          // since the solve began
  long long stopWhenPumps = 0;  // stop at this pump of the solve (from 1); 0: from outside
  std::atomic<bool> solving{false};
};

wb::NeuralInput LargestLayers() {
  wb::NeuralInput input = Rectangle(5, 0, false);  // 2048 x 2048, layer 2 raised to it
  input.Code = -1;
  input.Layer2SizeIndex = 3;
  return input;
}

struct StopRun {
  double seconds = -1;   // Stop to idle
  double solving = 0;    // seconds the solve ran before the Stop
  double replay = -1;    // Stop to the replay's end (planned)
  double gone = -1;      // Stop to the planner's thread's end (planned), after the idle
  bool returned = true;  // within the limit
};
std::map<std::string, StopRun> stopRuns;

constexpr auto kSolveBeforeStop = std::chrono::seconds(3);
constexpr auto kStopLimit = std::chrono::seconds(120);

// Waits until the solver has enabled its bar, then `after` more.
void AfterSolveStarts(StoppingWindow& window, StopClock::duration after) {
  while (!window.solving.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(after);
}

void StopInPlace(benchmark::State& state) {
  for (auto _ : state) {
    wb::NeuralAnalysis analysis;
    StoppingWindow window;
    std::thread user([&] {
      AfterSolveStarts(window, kSolveBeforeStop);
      window.Stop();
    });
    wb::NeuralInput input = LargestLayers();
    wb::TPocketData pocket = input.Pocket;
    auto op = wb::NewOperation(&pocket, 6);
    op->Code = input.Code;
    wb::NeuralPlanner planner(input, analysis, window);
    const auto started = StopClock::now();
    planner.Generate(*op);
    const auto end = StopClock::now();
    user.join();
    StopRun run;
    run.seconds = std::chrono::duration<double>(end - window.stopAt).count();
    run.solving = std::chrono::duration<double>(window.stopAt - started).count();
    stopRuns["in place"] = run;
    state.counters["stop_to_idle_s"] = run.seconds;
  }
}

// Planned: behind, the replay waits for the planner and the Stop comes by the clock; ahead,
// the plan is seconds ahead and the Stop comes at the replay's pump `stopPump` of the solve.
// At these layers the planner hands a replay that is behind it a copy of its field every 8
// sweeps (every 32 to one that keeps up), and the solve pumps every other sweep: pump 50 falls
// 3 sweeps past a copy, pump 48 7 sweeps past one, the most a field is rebuilt from then.
void StopPlanned(benchmark::State& state, long long stopPump, const char* name) {
  const bool ahead = stopPump > 0;
  for (auto _ : state) {
    wb::NeuralInput input = LargestLayers();
    wb::TPocketData pocket = input.Pocket;
    auto op = wb::NewOperation(&pocket, 6);
    op->Code = input.Code;
    wb::NeuralPlanAhead planner(1);
    planner.Start({{&pocket, input}});
    StoppingWindow window;
    const auto started = StopClock::now();
    if (ahead) std::this_thread::sleep_for(kSolveBeforeStop + std::chrono::seconds(3));
    auto plan = planner.Take(&pocket, input, 0);
    if (!plan) {
      state.SkipWithError("no plan");
      return;
    }
    std::thread user;
    if (ahead) {
      // Well inside the recorded solve, seconds behind the planner.
      window.stopWhenPumps = stopPump;
    } else {
      user = std::thread([&] {
        AfterSolveStarts(window, kSolveBeforeStop);
        window.Stop();
      });
    }
    // The replay on this thread; a watchdog gives up past the limit.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
      const auto limit = StopClock::now() + kStopLimit + kSolveBeforeStop * 3;
      while (!done.load() && StopClock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!done.load()) plan->Reports.Abandon();
    });
    plan->Reports.Replay(window);
    const auto replayed = StopClock::now();
    planner.Leave();  // the window ends a plan stopped in a solve so
    const auto end = StopClock::now();
    planner.Stop();
    const auto gone = StopClock::now();
    done = true;
    watchdog.join();
    if (user.joinable()) user.join();
    StopRun run;
    run.seconds = std::chrono::duration<double>(end - window.stopAt).count();
    run.solving = std::chrono::duration<double>(window.stopAt - started).count();
    run.returned = end - window.stopAt < kStopLimit;
    run.replay = std::chrono::duration<double>(replayed - window.stopAt).count();
    run.gone = std::chrono::duration<double>(gone - window.stopAt).count();
    stopRuns[name] = run;
    state.counters["stop_to_idle_s"] = run.seconds;
  }
}

// What keeping a solve for the replay costs: sweeps per second of the same solve on one
// thread, reported to a plain observer and recorded for a replay (shown meanwhile on another
// thread).
std::map<std::string, double> solveRates;

void SolveRate(benchmark::State& state, bool recorded) {
  for (auto _ : state) {
    wb::NeuralInput input = LargestLayers();
    input.SolverThreads = 1;  // one band on one core: the rate does not depend on the load
    wb::TPocketData pocket = input.Pocket;
    auto op = wb::NewOperation(&pocket, 6);
    op->Code = input.Code;
    wb::NeuralAnalysis analysis;
    StoppingWindow plain;
    wb::NeuralRecording recording;
    wb::NeuralObserver& observer = recorded ? recording.Recorder() : plain;
    std::thread replay;
    if (recorded) {
      replay = std::thread([&] {
        wb::NeuralObserver shown;
        recording.Replay(shown);
      });
    }
    std::thread user([&] {
      std::this_thread::sleep_for(std::chrono::seconds(2));  // the set-up and the boundary
      std::this_thread::sleep_for(kSolveBeforeStop);
      if (recorded) {
        recording.Abandon();
      } else {
        plain.Stop();
      }
    });
    wb::NeuralPlanner planner(input, analysis, observer);
    planner.Generate(*op);
    if (recorded) recording.Finish();
    user.join();
    if (replay.joinable()) replay.join();
    const wb::RelaxStats& solve = planner.Relax(wb::RelaxMode::Analysis);
    const double rate = solve.Seconds > 0 ? double(solve.Sweeps) / solve.Seconds : 0;
    solveRates[recorded ? "recorded" : "plain"] = rate;
    state.counters["sweeps_per_s"] = rate;
  }
}
BENCHMARK_CAPTURE(SolveRate, plain, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SolveRate, recorded, true)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(StopInPlace)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StopPlanned, behind, 0, "planned, behind")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StopPlanned, ahead, 50, "planned, ahead")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StopPlanned, ahead_far, 48, "planned, ahead, far from a copy")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

const wb_bench::Summary kStopSummary([] {
  if (stopRuns.empty() && solveRates.empty()) return;
  std::printf(
      "\nStop during the first field solve of the rectangle, layers 2048 x 2048 (code -1):\n");
  std::printf("%-32s %14s %14s %16s %18s\n", "run", "Stop to idle s", "of it replay s",
              "planner gone s", "from the start s");
  for (const auto& [name, run] : stopRuns) {
    std::printf("%-32s %14.3f %14.3f %16.3f %18.2f%s\n", name.c_str(), run.seconds, run.replay,
                run.gone, run.solving,
                run.returned ? "" : "  (given up: the replay ran past the limit)");
  }
  for (const auto& [name, rate] : solveRates) {
    std::printf("sweeps per second, solve %s: %.1f\n", name.c_str(), rate);
  }
});

}  // namespace
