#pragma once
// A window on scripted ports with its pocket tree, log, services, result browser and
// calculation pipeline bound, and a scripted host whose callback 1 appends a fixed path.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/pages/result_browser.h"
#include "app/pipeline/calculation_pipeline.h"
#include "app/pockets/pocket_tree.h"
#include "app/window/form1.h"
#include "app/window_areas.h"
#include "app/workbench.h"
#include "model/motion_stream.h"
#include "model/tables.h"
#include "platform/vcl/scripted_ports.h"

namespace wb::testing {

// A clock that moves on at every reading, so that clock-paced loops end in tests; or the
// real monotonic clock, for benchmarks.
class TickingClock : public vcl::ScriptedClock {
 public:
  bool wall = false;
  double tick = 0.01;  // s per reading
  double MonotonicSeconds() override {
    if (wall) {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    }
    Advance(tick);
    return ScriptedClock::MonotonicSeconds();
  }
};

// Callback 1 of a host: what it does with every request.
struct ScriptedHost {
  enum class Answer { kPath, kFail, kStop };
  Answer answer = Answer::kPath;
  std::vector<int> modes;  // the host mode of every request
  // Runs inside the request (for example a click on Stop).
  std::function<void()> during;

  int operator()(TOperationData* op, int mode) {
    modes.push_back(mode);
    if (during) during();
    if (answer == Answer::kFail) return -1;
    if (answer == Answer::kStop) return 0;
    // A plunge and one straight cut across a 40 × 40 mm pocket, then back up.
    WriteLineMotion(*op, 0, 2, 20, 15);
    WriteLineMotion(*op, 600, 2, 20, 5);
    WriteLineMotion(*op, 600, 30, 20, 5);
    WriteLineMotion(*op, 600, 30, 30, 5);
    WriteLineMotion(*op, 0, 30, 30, 15);
    return 1;
  }
};

struct PipelineRig {
  PipelineRig() {
    pipeline.CalcPocketCallBack = [this](TOperationData* op, int mode) {
      return StageResultOf(host(op, mode));
    };
    form.PocketTreeView.SetImages(&form.ImageList1);
    ConnectRunAndBrowser(form, pipeline, browser, [this] {
      ++neuralClears;
      if (clearNeural) clearNeural();
    });
    for (vcl::CheckBox* c : {&form.ToolPathVisualizationCheck, &form.EmulationVisualizationCheck,
                             &form.FrequencyVisualizationCheck, &form.AnimationCheck}) {
      c->SetChecked(false);
    }
    CheckStrategies(true, false);
    form.NonRecalcCheck.SetChecked(true);
    form.OverloadProtectionCheck.SetChecked(true);
    form.ToolMaterialLimitStressEdit.SetText("");
    form.SpindelPowerEdit.SetText("");
    form.DynamicWindowWidthEdit.SetText("2");
    form.DynamicWindowShiftEdit.SetText("1");
    form.CalcDetailCombo.SetItemIndex(0);
  }

  void CheckStrategies(bool host, bool neural) {
    const std::vector<vcl::CheckBox*> checks{
        &form.ZigCheck,          &form.ZigZagCheck,       &form.OffsetOutCheck,
        &form.OffsetInCheck,     &form.LoopCheck,         &form.TrochoidalCheck,
        &form.SynapSpiral1Check, &form.SynapSpiral2Check, &form.SynapOffsetCheck};
    for (std::size_t i = 0; i < checks.size(); ++i) {
      checks[i]->SetChecked(i < kHostOperationCount ? host : neural);
    }
  }
  // Visualisation of the path, the emulation and the spectrum all on or all off.
  void Visualise(bool on) {
    form.ToolPathVisualizationCheck.SetChecked(on);
    form.EmulationVisualizationCheck.SetChecked(on);
    form.FrequencyVisualizationCheck.SetChecked(on);
  }
  // A tool strength limit low enough that the straight cut overloads the tool.
  void ForceOverload() {
    form.ToolMaterialLimitStressEdit.SetText("0.5");
    form.SpindelPowerEdit.SetText("11");
  }

  // A 40 × 40 mm pocket, 10 mm deep, tool D 10 (4 teeth, overhang 50), speed 100 m/min.
  TPocketData* AddPocket(const std::string& name) {
    auto pocket = std::make_unique<TPocketData>();
    pocket->Kind = 1;
    pocket->Area = 1600;
    pocket->Depth = 10;
    pocket->ToolD = 10;
    pocket->ToolZ = 4;
    pocket->ToolL = 50;
    pocket->ToolFL = 30;
    pocket->CutSpeed = 100;
    pocket->Rapid = 15000;
    chart::Vector3DSeries& contour = tree.NewContourSeries();
    contour.AddVector({0, 0, 0, 40, 0, 0});
    contour.AddVector({40, 0, 0, 40, 40, 0});
    contour.AddVector({40, 40, 0, 0, 40, 0});
    contour.AddVector({0, 40, 0, 0, 0, 0});
    pocket->GeometrySeries = &contour;
    TPocketData* raw = pocket.get();
    tree.AppendPocketNode(name, std::move(pocket));
    return raw;
  }

  vcl::TreeNode& PocketNode(const TPocketData* pocket) { return *tree.FindPocketNode(pocket); }
  TOperationData& Op(const TPocketData* pocket, int row) {
    return *PocketTree::OperationOf(PocketNode(pocket).Item(row));
  }

  // Selects a node and clicks Start.
  void Start(vcl::TreeNode& node) {
    form.PocketTreeView.SetSelected(&node);
    form.StartCalcPocketKey.Click();
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : form.LogMemo.Lines()) {
      const auto at = line.find(" - ");
      lines.push_back(at == std::string::npos ? line : line.substr(at + 3));
    }
    return lines;
  }

  vcl::ScriptedUi ui;
  TickingClock clock;
  vcl::ScriptedMemory memory;
  vcl::UiPorts ports{ui, ui, ui, ui, ui, clock, memory};
  TForm1 form{ports};
  WindowAreas areas{form};
  ScriptedHost host;
  int neuralClears = 0;
  std::function<void()> clearNeural;  // what else the run's ClearNeuralAnalysisArrays does
  PocketTree& tree = areas.Pockets;
  ResultBrowser browser{BrowserBindingOf(form, areas)};
  CalculationPipeline pipeline{RunWindowOf(form), RunAreasOf(areas)};
};

// Floor contours as closed loops of (X, Y) corners, mm.
using Loop = std::vector<std::pair<double, double>>;

inline Loop Rectangle(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A pocket for the neural strategies, 20 deep with its floor at 0: D 10, step 40 %, axial
// depth 100 % (three levels), safety 3, tooth feed 0.05.
inline TPocketData* AddNeuralPocket(PipelineRig& rig, const std::string& name,
                                    const std::vector<Loop>& loops) {
  TPocketData* pocket = rig.AddPocket(name);
  auto& contour = const_cast<chart::Vector3DSeries&>(
      dynamic_cast<const chart::Vector3DSeries&>(*pocket->GeometrySeries));
  contour.Clear();
  for (const Loop& loop : loops) {
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const auto& a = loop[i];
      const auto& b = loop[(i + 1) % loop.size()];
      contour.AddVector({a.first, a.second, 0, b.first, b.second, 0});
    }
  }
  pocket->Depth = 20;
  pocket->SafetyDistance = 3;
  pocket->CutStep = 40;
  pocket->CutDepth = 100;
  pocket->EngagesAngle = 5;
  pocket->ToothFeed = 0.05;  // the table feed the Parameters page works out: 637 mm/min
  pocket->TableFeed = 600;
  return pocket;
}

}  // namespace wb::testing
