// The full part run of the window (three pockets, six host strategies, scripted host) with
// visualisation off and on: wall time and the shares of emulation, deflection and display.
// The path's rotation is paced at 10 s a turn by design and is left out (path display off).

#include <benchmark/benchmark.h>

#include "model/results/results_document.h"
#include "tests/pipeline/pipeline_rig.h"

namespace {

void FullPartRun(benchmark::State& state) {
  const bool visual = state.range(0) != 0;
  wb::PipelineSeconds sum;
  for (auto _ : state) {
    wb::testing::PipelineRig rig;
    rig.clock.wall = true;
    rig.Visualise(visual);
    rig.form.ToolPathVisualizationCheck.SetChecked(false);
    rig.ForceOverload();
    vcl::TreeNode& part = rig.tree.AppendPartNode(std::string(wb::kAllPocketsText));
    for (const char* name : {"Карман 1", "Карман 2", "Карман 3"}) rig.AddPocket(name);
    rig.Start(part);
    const wb::PipelineSeconds& s = rig.pipeline.Seconds();
    sum.Emulation += s.Emulation;
    sum.Deflection += s.Deflection;
    sum.Display += s.Display;
    sum.ToolPath += s.ToolPath + s.Neural;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["emulation_s"] = sum.Emulation / n;
  state.counters["deflection_s"] = sum.Deflection / n;
  state.counters["display_s"] = sum.Display / n;
  state.counters["display_per_compute"] = sum.Display / (sum.Emulation + sum.Deflection);
}
BENCHMARK(FullPartRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
