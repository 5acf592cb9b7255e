// The field solver of the neural planner on the rectangle 100 x 60 mm of
// tests/data/neural/rectangle_100x60.json (D 10, step 40 %, Epsilon 0.1) at layer-1 sizes 64, 128, 256 and 512: sweeps, cell updates per second and
// time of the relaxation in the analysis (first solve; figures ending in 0) and in the
// engage-zone refinement of the variable-step spiral (ending in 1), on one thread, on two,
// on the cores present, and for the plain reference sweep. Every run's fields are
// compared with the one-thread run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <thread>
#include <tuple>

#include "bench/bench_main.h"
#include "neural/neural_planner.h"
#include "tools/wbtool/case_file.h"

namespace {

struct Run {
  wb::RelaxStats analysis, refinement;
  long long cells = 0;  // interior cells swept per sweep
  bool identical = true;
};

// size index -> solver ("1", "2", "N", "ref") -> run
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
    if (planner.RunAnalysis() != 1) {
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
BENCHMARK_CAPTURE(Relax, reference, 1, true, "ref")->Apply([](auto* b) { Args(b, 2); });

const wb_bench::Summary kSummary([] {
  std::printf("\nRelaxation of the rectangle 100 x 60 mm (layer 1 n x n cells by its index):\n");
  std::printf("%-5s %-4s %4s %3s %8s %10s %9s %8s %10s %9s %s\n", "size", "run", "grid", "thr",
              "sweeps0", "upd/s0", "time0 s", "sweeps1", "upd/s1", "time1 s", "same field");
  for (const auto& [index, runs] : results) {
    for (const char* name : {"1", "2", "N", "ref"}) {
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

}  // namespace
