// What a user waits for: the whole demo part (examples/demo-mm.part, every pocket, all nine
// strategies) calculated in full, with the tool-path, emulation and frequency display and the
// clips off, by the real window on Qt (offscreen) and the real plug-in code answering the
// tool-path requests from the stand-in host. Reports the wall time of the run and its share
// per stage kind: host tool paths, neural tool paths, emulation, deflection.
//
// Arg 0: the network display boxes as the window comes up (on); arg 1: every display box off.
// Run it pinned to one core (taskset -c N) for the one-core figure.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/pipeline/calculation_pipeline.h"
#include "app/pockets/pocket_tree.h"
#include "app/qt/qt_shell.h"
#include "app/workbench.h"
#include "bench/bench_main.h"
#include "nxopen/standin.h"
#include "platform/text/ui_locale.h"
#include "plugin/plugin_state.h"

namespace {

namespace fs = std::filesystem;

// The window the plug-in's calls reach: the exports' forwarding, without the library
// boundary, so that the run's stage times can be read off the window's pipeline.
wb::Workbench* gWorkbench = nullptr;

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

void BindPluginToWorkbench() {
  plugin::WorkbenchEntries& e = plugin::State().Workbench;
  e.ShowForm = [](void* parent, const char* module, const char* file) {
    gWorkbench->ShowForm(parent, OrEmpty(module), OrEmpty(file));
  };
  e.ResizeForm = [](std::int32_t code) { gWorkbench->ResizeForm(code); };
  e.SetActivePage = [](std::int32_t page) { gWorkbench->SetActivePage(page); };
  e.AddLogString = [](const char* text) { gWorkbench->AddLogString(OrEmpty(text)); };
  e.SetFormCaption = [](const char* text) { gWorkbench->SetFormCaption(OrEmpty(text)); };
  e.AddCallBack = [](void* procedure, std::int32_t index) -> std::int32_t {
    return gWorkbench->AddCallBack(procedure, index) ? 1 : 0;
  };
  e.DestroyPockets = [] { gWorkbench->DestroyPockets(); };
  e.AddPocket = [](void* pocket) {
    gWorkbench->AddPocket(static_cast<wb::THostPocketData*>(pocket));
  };
  e.AddFloorCurve = [](const double* points, std::int32_t count, std::uint32_t series) {
    gWorkbench->AddFloorCurve(points, count, series);
  };
  e.GoToForm = [](std::int32_t code) { gWorkbench->GoToForm(code); };
  e.AddLineMotion = [](void* op, float feed, float x, float y, float z) {
    gWorkbench->AddLineMotion(static_cast<wb::TOperationData*>(op), feed, x, y, z);
  };
  e.AddCircleMotion = [](void* op, float feed, float x, float y, float z, float cx, float cy,
                         float cz, float i, float j, float k, float r, std::int32_t turns) {
    gWorkbench->AddCircleMotion(static_cast<wb::TOperationData*>(op), feed, x, y, z, cx, cy, cz, i,
                                j, k, r, turns);
  };
  e.GetEpsilon = [] { return gWorkbench->GetEpsilon(); };
  e.SetUnits = [](std::int32_t code) { gWorkbench->SetUnits(code); };
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct PartRun {
  wb::PipelineSeconds stages;
  double wall = 0, cpu = 0;
  int operations = 0;  // operations that reached the last stage
};

// The plug-in's start as the host runs it, then the part node calculated as by Start.
PartRun RunDemoPart(bool networkDisplay) {
  const std::string partError = nxopen::LoadPartFile(WB_DEMO_PART);
  if (!partError.empty()) throw std::runtime_error(partError);
  const fs::path folder = fs::temp_directory_path() / ("bench-part-" + std::to_string(getpid()));
  fs::create_directories(folder);

  PartRun run;
  {
    wb::QtWindowShell shell;
    wb::PocketPort pockets;
    wb::Workbench workbench(shell, pockets);
    gWorkbench = &workbench;
    BindPluginToWorkbench();
    plugin::PluginState& s = plugin::State();
    s.OwnModulePath = (folder / "libCavitor.so").string();
    s.WorkbenchBound = true;
    if (!UF_is_initialized()) UF_initialize();
    text::UiLocale::InitFromSystem();
    s.Workbench.ShowForm(nullptr, s.OwnModulePath.c_str(), nullptr);
    s.Workbench.AddCallBack(reinterpret_cast<void*>(&plugin::CalcPocket), 1);
    s.Workbench.SetActivePage(0);
    plugin::ScanDisplayedPart();

    wb::TForm1& f = *workbench.Form1();
    for (vcl::CheckBox* c :
         {&f.ZigCheck, &f.ZigZagCheck, &f.OffsetOutCheck, &f.OffsetInCheck, &f.LoopCheck,
          &f.TrochoidalCheck, &f.SynapSpiral1Check, &f.SynapSpiral2Check, &f.SynapOffsetCheck}) {
      c->SetChecked(true);
    }
    for (vcl::CheckBox* c : {&f.ToolPathVisualizationCheck, &f.EmulationVisualizationCheck,
                             &f.FrequencyVisualizationCheck, &f.AnimationCheck}) {
      c->SetChecked(false);
    }
    if (!networkDisplay) {
      for (vcl::CheckBox* c :
           {&f.SynapVisualizationCheck, &f.SynapExtremumVisualizationCheck,
            &f.SynapFullExtremumVisualizationCheck, &f.SynapSpiralVisualizationCheck,
            &f.SynapWaveExpansionVisualizationCheck, &f.SynapConnectingVisualizationCheck}) {
        c->SetChecked(false);
      }
    }
    f.CalcDetailCombo.SetItemIndex(0);
    for (int i = 0; i < f.PocketTreeView.TopCount(); ++i) {
      vcl::TreeNode& node = f.PocketTreeView.TopItem(i);
      if (!wb::PocketTree::PocketOf(node)) f.PocketTreeView.SetSelected(&node);
    }

    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    f.StartCalcPocketKey.Click();
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = CpuSeconds() - cpu;
    run.stages = workbench.Run()->Seconds();
    for (int i = 0; i < f.PocketTreeView.TopCount(); ++i) {
      const vcl::TreeNode& node = f.PocketTreeView.TopItem(i);
      for (int k = 0; k < node.Count(); ++k) {
        const wb::TOperationData* op = wb::PocketTree::OperationOf(node.Item(k));
        if (op && (op->Status & 7) == 3) ++run.operations;
      }
    }
    workbench.Unload(false);
    gWorkbench = nullptr;
  }
  plugin::State().Workbench = {};
  plugin::State().WorkbenchBound = false;
  plugin::RemoveClsfFolder();
  std::error_code ec;
  fs::remove_all(folder, ec);
  return run;
}

void DemoPart(benchmark::State& state) {
  PartRun sum;
  for (auto _ : state) {
    const PartRun run = RunDemoPart(state.range(0) == 0);
    state.SetIterationTime(run.wall);
    sum.wall += run.wall;
    sum.cpu += run.cpu;
    sum.stages.ToolPath += run.stages.ToolPath;
    sum.stages.Neural += run.stages.Neural;
    sum.stages.Emulation += run.stages.Emulation;
    sum.stages.Deflection += run.stages.Deflection;
    sum.stages.Display += run.stages.Display;
    sum.operations = run.operations;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["total_s"] = sum.wall / n;
  state.counters["cpu_s"] = sum.cpu / n;
  state.counters["toolpath_s"] = sum.stages.ToolPath / n;
  state.counters["neural_s"] = sum.stages.Neural / n;
  state.counters["emulation_s"] = sum.stages.Emulation / n;
  state.counters["deflection_s"] = sum.stages.Deflection / n;
  state.counters["display_s"] = sum.stages.Display / n;
  state.counters["operations_done"] = sum.operations;
}
BENCHMARK(DemoPart)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The window needs a Qt application; it runs offscreen unless told otherwise.
const wb_bench::Setup kQt([](int& argc, char** argv) -> std::shared_ptr<void> {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return std::make_shared<QApplication>(argc, argv);
});

}  // namespace
