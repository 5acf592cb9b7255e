// The calculation run: stage order and restart choice, status words, pocket flags, logs,
// Stop and Pause, with a scripted host path.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/force_sample.h"
#include "pipeline_rig.h"
#include "platform/text/format.h"
#include "platform/text/ui_locale.h"
#include "simulation/emulation.h"
#include "simulation/spectrum_grid.h"

namespace wb::testing {
namespace {

// The log headers are prefixes: the pipeline writes the operation's name after them, so tests
// count lines that start with a header rather than lines equal to it.
constexpr std::string_view kPathHeader = "==== Формирование траектории инструмента для операции";
constexpr std::string_view kEmulationHeader = "==== Эмуляции процесса резания для операции";
constexpr std::string_view kReemulationHeader = "== Понижение подачи и переэмуляция процесса";
constexpr std::string_view kDeflectionHeader = "==== Расчет прогиба инструмента для операции";

// A starts-with count: rfind from position 0 can only match at 0, so a line matches only when the
// head opens it; an empty head would count every line.
int CountStarting(const std::vector<std::string>& lines, std::string_view head) {
  return static_cast<int>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; }));
}

// An exact whole-line match, unlike CountStarting, for log lines that carry no operation name.
bool HasLine(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A rig with one pocket whose Zig operation has been calculated fully.
struct OneOperation : PipelineRig {
  // The order matters: the strategy boxes are set before the pocket is added and the run starts,
  // so each test begins with only Zig calculated, up to status 3.
  OneOperation() {
    CheckStrategies(false, false);
    form.ZigCheck.SetChecked(true);
    pocket = AddPocket("Карман 1");
    Start(PocketNode(pocket));
  }
  // Zig is row 0 of the pocket's operations, and its tree node is the pocket node's first child.
  TOperationData& Zig() { return Op(pocket, 0); }
  vcl::TreeNode& ZigNode() { return PocketNode(pocket).Item(0); }
  // Emptying the log means header counts taken after the next run cover that run alone and not the
  // constructor's run.
  void ClearLog() { form.LogMemo.Clear(); }
  TPocketData* pocket = nullptr;
};

// The pocket node gets one child per OperationTable row, each with the row's name and ConstIndex,
// though only the checked Zig is computed.
TEST(CalculationPipeline, FullRunCreatesNineOperationsAndCalculatesTheCheckedOne) {
  OneOperation rig;
  vcl::TreeNode& node = rig.PocketNode(rig.pocket);
  ASSERT_EQ(node.Count(), kOperationCount);
  for (int row = 0; row < kOperationCount; ++row) {
    EXPECT_EQ(node.Item(row).Text(), OperationTable[row].Name);
    EXPECT_EQ(rig.Op(rig.pocket, row).ConstIndex, OperationTable[row].Id);
    EXPECT_EQ(rig.Op(rig.pocket, row).Pocket, rig.pocket);
  }
  // The restart cases below show that the status word's low bits hold the stage reached: 1 path, 2
  // emulation, 3 deflection.
  EXPECT_EQ(rig.Zig().Status, 3u);
  // host.modes records one entry per host request, so this single entry shows the host was asked
  // once, in Zig's mode.
  EXPECT_EQ(rig.host.modes, std::vector<int>{OperationTable[0].HostMode});
  EXPECT_EQ(rig.Op(rig.pocket, 1).Status, 0u);
  // All three flags are set after the run's single calculated operation.
  EXPECT_EQ(rig.pocket->Flags,
            PocketFlags::kHostPath | PocketFlags::kEmulation | PocketFlags::kDeflection);
  EXPECT_GT(rig.Zig().Duration, 0);
  EXPECT_GT(rig.Zig().MaxDeflection, 0);
  EXPECT_GT(rig.Zig().SpectrumGridStream->Size(), 0);
  EXPECT_GT(rig.Zig().EmulationImageStream->Size(), 0);
  // The run is over: keys, flag and cursor as before.
  EXPECT_FALSE(rig.form.Calculating);
  EXPECT_TRUE(rig.form.StartCalcPocketKey.Enabled());
  EXPECT_FALSE(rig.form.StopCalcPocketKey.Enabled());
  EXPECT_TRUE(rig.form.SaveKey.Enabled());
  EXPECT_EQ(rig.ui.CurrentCursor(), vcl::Cursor::kDefault);
  EXPECT_EQ(rig.form.CalculatingPocket, nullptr);
  EXPECT_FALSE(rig.form.ResultsSaved);
  EXPECT_GE(rig.neuralClears, 2);  // at the start and after the pocket
}

// host.during runs inside the host request, that is, in the middle of the run, so it sees the
// keys, flag and cursor as the run holds them.
TEST(CalculationPipeline, KeysThatChangeResultsWaitForTheRunsEnd) {
  OneOperation rig;
  bool off = false;
  rig.host.during = [&] {
    off = !rig.form.SaveKey.Enabled() && !rig.form.LoadKey.Enabled() &&
          !rig.form.ReloadKey.Enabled() && !rig.form.CNCExportKey.Enabled() &&
          !rig.form.ApplyParametersKey.Enabled() && !rig.form.StartCalcPocketKey.Enabled() &&
          rig.form.StopCalcPocketKey.Enabled() && rig.form.Calculating &&
          rig.ui.CurrentCursor() == vcl::Cursor::kHourGlass;
    // A second start while running is ignored.
    rig.form.StartCalcPocketKey.Click();
  };
  rig.form.CalcDetailCombo.SetItemIndex(0);
  rig.Start(rig.ZigNode());
  EXPECT_TRUE(off);
  // Two host requests: one from the constructor's run and one from this run. A third would mean
  // the click made during the run started another run.
  EXPECT_EQ(rig.host.modes.size(), 2u);
  EXPECT_TRUE(rig.form.ReloadKey.Enabled());
  EXPECT_FALSE(rig.form.ApplyParametersKey.Enabled()) << "no change waits for Apply";
  EXPECT_TRUE(rig.form.SaveKey.Enabled());
}

// With no node selected, the Start key does nothing: no host request, no cursor change, and the
// key stays enabled.
TEST(CalculationPipeline, NothingSelectedStartsNothing) {
  PipelineRig rig;
  rig.AddPocket("Карман 1");
  rig.form.PocketTreeView.SetSelected(nullptr);
  rig.form.StartCalcPocketKey.Click();
  EXPECT_TRUE(rig.host.modes.empty());
  EXPECT_TRUE(rig.ui.CursorHistory().empty());
  EXPECT_TRUE(rig.form.StartCalcPocketKey.Enabled());
}

// Settings that cannot be used, fit or finish are refused before anything runs: one box, one
// log line naming the setting, and the keys as they were.
TEST(CalculationPipeline, SettingsThatCannotFitOrFinishAreRefusedBeforeTheRun) {
  // Each case spoils one setting on a fresh rig; reason is both the box's text after its header
  // and the last log line's text after "*** Ошибка: ".
  struct Case {
    const char* name;
    std::function<void(PipelineRig&)> set;
    const char* reason;  // the start of the text after "Ошибка!\n"
  };
  const Case cases[] = {
      {"4096 layer 1",
       [](PipelineRig& r) {
         r.CheckStrategies(true, true);
         r.form.SynapLayer1SizeCombo.SetItemIndex(6);
         r.form.SynapLayer2SizeCombo.SetItemIndex(4);
       },
       "Расчет невозможен: он не будет закончен за разумное время. Размер 1-го слоя клеточной "
       "нейросети 4096 Х 4096 ячеек требует около 5.6·10^13 пересчетов ячеек (допустимо не более "
       "1.0·10^13). Выберите меньший размер 1-го слоя на странице «Настройки»."},
      {"emulation array in 100 MB",
       [](PipelineRig& r) {
         // 100u << 20 is 104857600 bytes, shown as 100 Мбайт, against the 512 Мбайт the message
         // says a 128 Мб array needs.
         r.form.EmulationArraySizeSpin.SetValue(128);
         r.memory.SetSystemMemory(vcl::MemoryStatus{.availablePhysical = 100u << 20});
       },
       "Расчет невозможен: недостаточно памяти. Размер массива эмуляции 128 Мб требует 512 Мбайт "
       "памяти, доступно 100 Мбайт."},
      {"approximation error below a micrometre", [](PipelineRig& r) { r.form.Epsilon = 1e-300; },
       "Расчет невозможен. Погрешность аппроксимации 1E-300 мм меньше наименьшей допустимой "
       "0.001 мм."},
  };
  // A fresh rig per case, so a refusal in one case cannot leave keys or log lines for the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineRig rig;
    c.set(rig);
    TPocketData* pocket = rig.AddPocket("Карман 1");
    rig.ui.ExpectBox(std::string("Ошибка!\n") + c.reason, vcl::ModalResult::kOk);
    rig.Start(rig.PocketNode(pocket));
    EXPECT_TRUE(rig.ui.AllExpectationsUsed());
    EXPECT_TRUE(rig.host.modes.empty());
    // No children: the refusal comes before the operations are added to the pocket's node, whereas
    // a run creates kOperationCount of them.
    EXPECT_EQ(rig.PocketNode(pocket).Count(), 0);
    EXPECT_EQ(rig.LogLines().back(), std::string("*** Ошибка: ") + c.reason);
    EXPECT_FALSE(rig.form.Calculating);
    EXPECT_TRUE(rig.form.StartCalcPocketKey.Enabled());
  }
  // Within the limits the run goes on: the largest array fits in 4 GB.
  PipelineRig rig;
  // 4ull << 30 is 4 GiB; the same shift on a plain int would overflow, since 4 × 2^30 is 2^32.
  rig.form.EmulationArraySizeSpin.SetValue(128);
  rig.memory.SetSystemMemory(vcl::MemoryStatus{.availablePhysical = 4ull << 30});
  TPocketData* pocket = rig.AddPocket("Карман 1");
  // Detail 1 stops after the path, as the restart cases show, which keeps this check short while
  // still reaching the host.
  rig.form.CalcDetailCombo.SetItemIndex(1);
  rig.Start(rig.PocketNode(pocket));
  EXPECT_FALSE(rig.host.modes.empty());
  EXPECT_TRUE(rig.ui.Boxes().empty());
}

// The restart rule reaches the stages: the whole table is tested without a window; here the
// window's detail and keep switch choose the stages a run performs and the stage it leaves.
struct RestartCase {
  // detail is the CalcDetailCombo index and before is the status set before the run. keep is
  // NonRecalcCheck. path, emulation and deflection say whether each stage's header should appear
  // once, and after is the status expected.
  int detail;
  std::uint32_t before;
  bool keep;
  bool path, emulation, deflection;
  std::uint32_t after;
};

TEST(CalculationPipeline, RestartChoiceReachesTheStages) {
  // Traced: status 1 with detail 3 logs the emulation and deflection headers but not the path
  // header, and ends at 3. Status 3 with keep on and detail 1 logs no header and falls back to 1.
  const RestartCase cases[] = {
      {2, 3, false, 0, 1, 0, 2},  // "Сила резания" anew stops after the emulation
      {3, 1, false, 0, 1, 1, 3},  // "Прогиб инструмента" runs on from a kept path
      {1, 3, true, 0, 0, 0, 1},   // a kept path falls back to stage 1
  };
  for (const RestartCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "detail " << c.detail << ", stage " << c.before << ", keep " << c.keep);
    OneOperation rig;
    // Writing the status directly stands for a stage reached by an earlier run, without running
    // the stages to get there.
    rig.Zig().Status = c.before;
    rig.ClearLog();
    rig.form.CalcDetailCombo.SetItemIndex(c.detail);
    rig.form.NonRecalcCheck.SetChecked(c.keep);
    rig.Start(rig.ZigNode());
    const auto lines = rig.LogLines();
    EXPECT_EQ(CountStarting(lines, kPathHeader), c.path ? 1 : 0);
    EXPECT_EQ(CountStarting(lines, kEmulationHeader), c.emulation ? 1 : 0);
    EXPECT_EQ(CountStarting(lines, kDeflectionHeader), c.deflection ? 1 : 0);
    EXPECT_EQ(rig.Zig().Status, c.after);
  }
}

// Protection stays as the rig leaves it; the logged "защита от перегрузок: Включена." shows it is
// on, which is what brings the re-emulation passes.
TEST(CalculationPipeline, OverloadGivesThreePassesAndKeepsTheBit) {
  for (bool visual : {false, true}) {
    SCOPED_TRACE(visual ? "visual" : "not visual");
    PipelineRig rig;
    rig.CheckStrategies(false, false);
    rig.form.ZigCheck.SetChecked(true);
    rig.ForceOverload();
    rig.Visualise(visual);
    TPocketData* pocket = rig.AddPocket("Карман 1");
    rig.form.CalcDetailCombo.SetItemIndex(2);
    rig.Start(rig.PocketNode(pocket));
    // 0x102 is the stage number 2 with the 0x100 bit above it; the detail-3 run below raises the
    // stage to 3 and keeps that bit.
    EXPECT_EQ(rig.Op(pocket, 0).Status, 0x102u);
    auto lines = rig.LogLines();
    EXPECT_EQ(CountStarting(lines, kEmulationHeader), 1);
    EXPECT_EQ(CountStarting(lines, kReemulationHeader), 2);
    // Both searches return the first matching line. Iterators into the same vector compare by
    // position, so the plain emulation header must come before the first re-emulation header.
    const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind(kEmulationHeader, 0) == 0;
    });
    const auto second = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind(kReemulationHeader, 0) == 0;
    });
    EXPECT_LT(first, second);
    EXPECT_TRUE(HasLine(lines, "  - защита от перегрузок: Включена."));

    rig.form.CalcDetailCombo.SetItemIndex(3);
    rig.Start(rig.PocketNode(pocket).Item(0));
    EXPECT_EQ(rig.Op(pocket, 0).Status, 0x103u);
  }
}

// Every look the tool marker shows: recorded at each change of the shape while it is on show.
struct MarkerLooks : vcl::ControlView {
  void ModelChanged(vcl::Control& control, vcl::Change) override {
    // The cast relies on this view being attached only to ToolShape, as the test below does.
    const auto& shape = static_cast<const ShapeControl&>(control);
    if (!shape.Visible()) return;
    looks.insert({shape.PenColor().Value(), shape.Brush().style});
    // A filled brush must have the pen's colour; a clear brush is exempt because its colour is not
    // painted.
    if (shape.Brush().style != BrushStyle::kClear && shape.Brush().color != shape.PenColor()) {
      brushMatchesPen = false;
    }
  }
  std::set<std::pair<std::uint32_t, BrushStyle>> looks;  // pen colour, brush style
  bool brushMatchesPen = true;
};

// A within-limits run shows only the yellow outline, while an overloaded run adds the hatched and
// the solid red looks; the set does not record the order of the looks.
TEST(CalculationPipeline, TheToolMarkerIsFilledByTheOverload) {
  struct Case {
    const char* name;
    bool overload;
    std::set<std::pair<std::uint32_t, BrushStyle>> expected;
  };
  // Value() turns the colours into the plain numbers the recorded pairs hold, so the sets can be
  // compared directly.
  const std::uint32_t yellow = vcl::clYellow.Value(), red = vcl::clRed.Value();
  const Case cases[] = {
      {"within the limits", false, {{yellow, BrushStyle::kClear}}},
      {"overloaded",
       true,
       {{yellow, BrushStyle::kClear}, {red, BrushStyle::kDiagCross}, {red, BrushStyle::kSolid}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineRig rig;
    rig.CheckStrategies(false, false);
    rig.form.ZigCheck.SetChecked(true);
    if (c.overload) {
      // A small spindle: above its limit at the cut's ends, far above it in the middle.
      rig.form.ToolMaterialLimitStressEdit.SetText("313");
      rig.form.SpindelPowerEdit.SetText("5");
    }
    // With protection off the run keeps one emulation pass, as WithoutProtectionOnePass shows, so
    // the overload is not lowered by a re-emulation.
    rig.form.OverloadProtectionCheck.SetChecked(false);
    rig.form.EmulationVisualizationCheck.SetChecked(true);
    rig.form.CalcDetailCombo.SetItemIndex(2);
    MarkerLooks seen;
    ShapeControl& shape = rig.form.ToolShape;
    // SetView(nullptr) drops the pointer to seen, which is destroyed at the iteration's end before
    // the rig that owns the shape.
    shape.SetView(&seen);
    rig.Start(rig.PocketNode(rig.AddPocket("Карман 1")));
    shape.SetView(nullptr);
    EXPECT_EQ(seen.looks, c.expected);
    EXPECT_TRUE(seen.brushMatchesPen);
    // The marker is hidden once the run ends, in both cases.
    EXPECT_FALSE(shape.Visible());
  }
}

// A measure run that fails: the emulation's own box names the value, the pipeline's box and
// line follow, the operation records a failed emulation and keeps its path.
TEST(CalculationPipeline, AFailedMeasureRunIsReportedTwiceAndRecorded) {
  struct Case {
    const char* name;
    std::function<void(PipelineRig&, TPocketData&)> spoil;
    std::string emulationBox;
  };
  // Each message is formatted with the spoiled value 0.0, as the emulation's own box shows it.
  const Case cases[] = {
      {"depth 0", [](PipelineRig&, TPocketData& p) { p.Depth = 0; },
       text::Format(emulation_text::kBadDepth, 0.0)},
      {"no chord tolerance", [](PipelineRig& r, TPocketData&) { r.form.Epsilon = 0; },
       text::Format(emulation_text::kBadEpsilon, 0.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool visual : {false, true}) {
      SCOPED_TRACE(visual ? "visual" : "not visual");
      PipelineRig rig;
      rig.CheckStrategies(false, false);
      rig.form.ZigCheck.SetChecked(true);
      rig.form.EmulationVisualizationCheck.SetChecked(visual);
      TPocketData* pocket = rig.AddPocket("Карман 1");
      // Spoiling comes after AddPocket, so it changes the created pocket or the form, and the run
      // starts from the spoiled setting.
      c.spoil(rig, *pocket);
      // Boxes are expected in order: the emulation's own box first, then the pipeline's box; the
      // second is preceded by a beep.
      rig.ui.ExpectBox(c.emulationBox, vcl::ModalResult::kOk);
      rig.ui.ExpectBox("Ошибка!\nПроцедура эмуляции процесса резания невозможна.",
                       vcl::ModalResult::kOk);
      rig.Start(rig.PocketNode(pocket));
      EXPECT_TRUE(rig.ui.AllExpectationsUsed());
      ASSERT_EQ(rig.ui.Boxes().size(), 2u);
      EXPECT_TRUE(rig.ui.Boxes()[1].beepBefore);
      TOperationData& op = rig.Op(pocket, 0);
      // 0x11 is stage 1, the path that is kept, with the 0x10 bit marking the failed emulation.
      EXPECT_EQ(op.Status, 0x11u);
      EXPECT_GT(op.MotionStream->Size(), 0);
      EXPECT_EQ(op.ForceSampleStream->Size(), 0);
      EXPECT_EQ(op.EmulationImageStream->Size(), 0);
      // Only the path flag is set, because neither the emulation nor the deflection completed.
      EXPECT_EQ(pocket->Flags, PocketFlags::kHostPath);
      const auto lines = rig.LogLines();
      EXPECT_EQ(
          CountStarting(lines, "*** Ошибка: Не удалось произвести эмуляцию процесса резания."), 1);
      // Neither stage header is logged, whether or not the picture is on.
      EXPECT_EQ(CountStarting(lines, kEmulationHeader), 0);
      EXPECT_EQ(CountStarting(lines, kDeflectionHeader), 0);
    }
  }
}

// With protection off, a forced overload gives exactly status 3: no 0x100 bit and no re-emulation
// header.
TEST(CalculationPipeline, WithoutProtectionOnePass) {
  PipelineRig rig;
  rig.CheckStrategies(false, false);
  rig.form.ZigCheck.SetChecked(true);
  rig.ForceOverload();
  rig.form.OverloadProtectionCheck.SetChecked(false);
  TPocketData* pocket = rig.AddPocket("Карман 1");
  rig.Start(rig.PocketNode(pocket));
  EXPECT_EQ(rig.Op(pocket, 0).Status, 3u);
  EXPECT_EQ(CountStarting(rig.LogLines(), kReemulationHeader), 0);
}

// %s takes an operation's name through text::Format.
constexpr std::string_view kHostFailedBox =
    "Ошибка!\nСАМ-система не сформировала траекторию инструмента для операции «%s» (без "
    "САМ-системы траектории ее стратегий не формируются).";
// Added to the host-failure box when a recalculation keeps the stored results.
constexpr std::string_view kKeptBox = "\nСохраненные результаты операции оставлены без изменений.";
constexpr std::string_view kHostFailedLine =
    "*** Ошибка: САМ-система не сформировала траекторию инструмента.";
constexpr std::string_view kHostFailedKeptLine =
    "*** Ошибка: САМ-система не сформировала траекторию инструмента; сохраненные результаты "
    "операции оставлены без изменений.";

// Each case fails every host row the same way: an empty CalcPocketCallBack slot fails like a
// failing host, while a stop leaves status 0 and shows no box.
TEST(CalculationPipeline, HostFailureStopAndEmptySlot) {
  struct Case {
    const char* name;
    bool emptySlot;
    ScriptedHost::Answer answer;
    std::uint32_t status;
    std::string_view line;
    // One box, formatted with the first row's name, though every host row logs the case's line.
    int boxes;  // a pocket without paths says so once
  };
  const Case cases[] = {
      {"empty slot", true, ScriptedHost::Answer::kPath, 8, kHostFailedLine, 1},
      {"host fails", false, ScriptedHost::Answer::kFail, 8, kHostFailedLine, 1},
      {"host stops", false, ScriptedHost::Answer::kStop, 0,
       "*** Операция формирования траектории инструмента прервана пользователем.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineRig rig;
    if (c.emptySlot) rig.pipeline.CalcPocketCallBack = nullptr;
    rig.host.answer = c.answer;
    TPocketData* pocket = rig.AddPocket("Карман 1");
    if (c.boxes > 0) {
      rig.ui.ExpectBox(text::Format(kHostFailedBox, std::string(OperationTable[0].Name)),
                       vcl::ModalResult::kOk);
    }
    rig.Start(rig.PocketNode(pocket));
    EXPECT_TRUE(rig.ui.AllExpectationsUsed());
    for (int row = 0; row < kHostOperationCount; ++row) {
      EXPECT_EQ(rig.Op(pocket, row).Status, c.status) << row;
    }
    EXPECT_EQ(pocket->Flags, 0);
    const auto lines = rig.LogLines();
    // Each of the kHostOperationCount host rows logs the case's line once.
    EXPECT_EQ(CountStarting(lines, c.line), kHostOperationCount);
    EXPECT_EQ(CountStarting(lines, kEmulationHeader), 0);
  }
}

// After Zig is calculated, only ZigZag is checked and its host request fails; the box's text is
// not checked.
TEST(CalculationPipeline, AFailedPathLeavesTheOtherOperationsFlags) {
  OneOperation rig;
  rig.form.ZigZagCheck.SetChecked(true);
  rig.form.ZigCheck.SetChecked(false);
  rig.host.answer = ScriptedHost::Answer::kFail;
  rig.ui.ExpectBox(vcl::ModalResult::kOk);
  rig.Start(rig.PocketNode(rig.pocket));
  EXPECT_EQ(rig.Op(rig.pocket, 1).Status, 8u);
  EXPECT_EQ(rig.Zig().Status, 3u);
  // The failed operation does not clear the pocket flags earned by Zig.
  EXPECT_EQ(rig.pocket->Flags,
            PocketFlags::kHostPath | PocketFlags::kEmulation | PocketFlags::kDeflection);
}

// A recalculation that brings no new path keeps what the operation had: its status word, every
// stream and value, the pocket's flags and the saved state; one box and one line say why. A
// path maker that throws brings no path either: the results go back before the run's handler
// reports the exception.
TEST(CalculationPipeline, ARecalculationWithoutAPathKeepsTheStoredResults) {
  // The cases cover a host strategy and a neural strategy, several details, a host that reports
  // its own failure and a host that throws.
  struct Case {
    const char* name;
    int detail;
    bool keep;            // NonRecalcCheck
    bool neural;          // the planner fails (it shows its own box)
    bool hostSaysWhy;     // the host logs its own reason (and shows its own box)
    bool throws = false;  // the host throws out of the request
  };
  const Case cases[] = {
      {"full calculation of a host strategy", 0, true, false, false},
      {"path anew of a host strategy", 1, false, false, false},
      {"a host that says why", 0, true, false, true},
      {"full calculation of a neural strategy", 0, true, true, false},
      {"a host that throws", 0, true, false, false, true},
      {"path anew from a host that throws", 1, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineRig rig;
    rig.CheckStrategies(false, false);
    // The neural case uses the row that follows the host rows, checked through SynapSpiral1Check.
    const int row = c.neural ? kHostOperationCount : 0;
    (c.neural ? rig.form.SynapSpiral1Check : rig.form.ZigCheck).SetChecked(true);
    // The neural planner makes the host's path the first time and fails afterwards.
    int plannerCalls = 0;
    // Post-increment means the first call sees 0 and hands the request to the scripted host, which
    // makes a path; every later call fails.
    rig.pipeline.GenerateNeuralToolPath = [&](TOperationData& op, PipelineCanvas*) {
      if (plannerCalls++ > 0) return StageResult::Failed;
      return StageResultOf(rig.host(&op, 0));
    };
    TPocketData* pocket = rig.AddPocket("Карман 1");
    rig.Start(rig.PocketNode(pocket));
    TOperationData& op = rig.Op(pocket, row);
    // & 7 keeps the stage bits, so a first run that also set higher bits still passes.
    ASSERT_EQ(op.Status & 7, 3u);
    std::vector<std::vector<std::uint8_t>> before;
    // Each stream is reached through a pointer-to-member from kOperationStreams and copied before
    // the failing run.
    for (OperationStreamField f : kOperationStreams) before.push_back((op.*f)->PlainCopy());
    const std::uint32_t status = op.Status;
    const double duration = op.Duration, deflection = op.MaxDeflection;
    const std::int32_t flags = pocket->Flags;
    // Set beforehand, so the check below shows that a run that keeps the results also keeps the
    // saved state.
    rig.form.ResultsSaved = true;

    rig.host.answer = ScriptedHost::Answer::kFail;
    if (c.hostSaysWhy) {
      rig.host.during = [&] { rig.areas.Log.AppendLogLine("*** Ошибка: путь не сформирован."); };
    }
    if (c.throws) {
      rig.host.during = [] { throw std::runtime_error("обрыв связи"); };
      rig.ui.ExpectBox("Ошибка!\nобрыв связи", vcl::ModalResult::kOk);
    } else if (!c.neural && !c.hostSaysWhy) {
      rig.ui.ExpectBox(text::Format(kHostFailedBox, GetOperationName(&op)) + std::string(kKeptBox),
                       vcl::ModalResult::kOk);
    }
    rig.form.CalcDetailCombo.SetItemIndex(c.detail);
    rig.form.NonRecalcCheck.SetChecked(c.keep);
    rig.form.LogMemo.Clear();
    rig.Start(rig.PocketNode(pocket).Item(row));
    EXPECT_TRUE(rig.ui.AllExpectationsUsed());

    EXPECT_EQ(op.Status, status);
    for (std::size_t i = 0; i < kOperationStreams.size(); ++i) {
      EXPECT_EQ((op.*kOperationStreams[i])->PlainCopy(), before[i]) << i;
    }
    EXPECT_EQ(op.Duration, duration);
    EXPECT_EQ(op.MaxDeflection, deflection);
    EXPECT_EQ(pocket->Flags, flags);
    EXPECT_TRUE(rig.form.ResultsSaved);
    const auto lines = rig.LogLines();
    // Exactly one error line in every case, whether it comes from the pipeline, the host, the
    // planner or the exception handler.
    EXPECT_EQ(CountStarting(lines, "*** Ошибка"), 1);
    EXPECT_EQ(CountStarting(lines, kHostFailedKeptLine),
              c.neural || c.hostSaysWhy || c.throws ? 0 : 1);
    EXPECT_EQ(CountStarting(lines, kEmulationHeader), 0);
    // Only the throwing cases go on to check that a later run is unaffected.
    if (!c.throws) continue;
    EXPECT_TRUE(HasLine(lines, "*** Ошибка: обрыв связи"));
    // The next run makes its path as usual: nothing of the thrown one is left behind.
    rig.host.during = nullptr;
    rig.host.answer = ScriptedHost::Answer::kPath;
    rig.form.CalcDetailCombo.SetItemIndex(0);
    rig.Start(rig.PocketNode(pocket).Item(row));
    // The new path makes new results, and ResultsSaved turns false.
    EXPECT_EQ(op.Status & 7, 3u);
    EXPECT_FALSE(rig.form.ResultsSaved);
  }
}

// The part node covers both pockets. The stop is clicked inside the first host request, so no
// later request is made and the second pocket never gets its operations.
TEST(CalculationPipeline, StopDuringThePathEndsTheWholeRun) {
  PipelineRig rig;
  TPocketData* first = rig.AddPocket("Карман 1");
  TPocketData* second = rig.AddPocket("Карман 2");
  vcl::TreeNode& part = rig.tree.AppendPartNode("Все карманы:");
  rig.host.during = [&] {
    rig.host.answer = ScriptedHost::Answer::kStop;
    rig.form.StopCalcPocketKey.Click();
  };
  rig.Start(part);
  EXPECT_EQ(rig.host.modes.size(), 1u);
  EXPECT_EQ(rig.Op(first, 0).Status, 0u);
  EXPECT_EQ(rig.PocketNode(second).Count(), 0);
  EXPECT_TRUE(HasLine(rig.LogLines(),
                      "*** Операция формирования траектории инструмента прервана пользователем."));
  EXPECT_FALSE(rig.form.Calculating);
  EXPECT_TRUE(rig.form.StartCalcPocketKey.Enabled());
}

// The key goes down inside the host request, so the pause starts in the middle of the run.
TEST(CalculationPipeline, PauseHoldsTheRunUntilReleased) {
  OneOperation rig;
  int heldWaits = 0;
  int heldPosition = -1;
  bool movedWhileHeld = false;
  rig.host.during = [&] { rig.form.PauseKey.SetDown(true); };
  // Every event looks at the bar; after a few waits of the pause the user releases it.
  std::function<void()> watch = [&] {
    // watch re-arms itself until the key is down and at least one wait has passed.
    const int waits = rig.ui.WaitForEventsCalls();
    if (!rig.form.PauseKey.Down() || waits == 0) {
      rig.ui.ScheduleEvent(watch);
      return;
    }
    // The first held event records the bar's position, and any later change during the hold sets
    // movedWhileHeld.
    if (heldPosition < 0) heldPosition = rig.form.ProgressBar.Position();
    movedWhileHeld |= rig.form.ProgressBar.Position() != heldPosition;
    if (waits < 5) {
      rig.ui.ScheduleEvent(watch);
      return;
    }
    heldWaits = waits;
    rig.form.PauseKey.SetDown(false);
  };
  rig.ui.ScheduleEvent(watch);
  rig.form.CalcDetailCombo.SetItemIndex(0);
  rig.Start(rig.ZigNode());
  // 5, not more, shows that watch ran at the wait that brought the count to 5.
  EXPECT_EQ(heldWaits, 5);
  EXPECT_FALSE(movedWhileHeld);
  EXPECT_EQ(rig.Zig().Status, 3u);
}

// The log lines show index 1 of the first-layer combo as 128 and index 0 of the second-layer combo
// as 256.
TEST(CalculationPipeline, NeuralStrategiesLogTheNetworkSizes) {
  PipelineRig rig;
  rig.CheckStrategies(false, true);
  rig.form.SynapLayer1SizeCombo.SetItemIndex(1);
  rig.form.SynapLayer2SizeCombo.SetItemIndex(0);
  TPocketData* pocket = rig.AddPocket("Карман 1");
  int calls = 0;
  // The first call fails and every later call returns Stopped.
  rig.pipeline.GenerateNeuralToolPath = [&](TOperationData&, PipelineCanvas*) {
    ++calls;
    return calls == 1 ? StageResult::Failed : StageResult::Stopped;
  };
  rig.Start(rig.PocketNode(pocket));
  // Three planner calls, each logging both network sizes; row 6 takes the failed first call and
  // row 7 is left at 0.
  EXPECT_EQ(calls, 3);
  const auto lines = rig.LogLines();
  EXPECT_EQ(CountStarting(lines, "  - размер 1-го слоя клеточной нейросети: 128 X 128 ячеек."), 3);
  EXPECT_EQ(CountStarting(lines, "  - размер 2-го слоя клеточной нейросети: 256 X 256 ячеек."), 3);
  EXPECT_EQ(CountStarting(lines, "*** Ошибка: Не удалось сформировать траекторию инструмента."), 1);
  EXPECT_EQ(rig.Op(pocket, 6).Status, 8u);
  EXPECT_EQ(rig.Op(pocket, 7).Status, 0u);
  EXPECT_TRUE(rig.host.modes.empty());
}

TEST(CalculationPipeline, StrategiesAreMatchedByTheirRowNotTheirPosition) {
  PipelineRig rig;
  TPocketData* pocket = rig.AddPocket("Карман 1");
  // An older file may hold the operations in another order.
  vcl::TreeNode& node = rig.PocketNode(pocket);
  // The pocket node gets row 5's operation before the run fills in the rest, so position 0 holds
  // row 5, not row 0.
  rig.tree.AppendOperationNode(node, std::string(OperationTable[5].Name), NewOperation(pocket, 5));
  rig.CheckStrategies(false, false);
  rig.form.ZigCheck.SetChecked(true);
  rig.Start(node);
  ASSERT_EQ(node.Count(), kOperationCount);
  EXPECT_EQ(PocketTree::OperationOf(node.Item(0))->Status, 0u);  // Трохоида, not checked
  EXPECT_EQ(PocketTree::OperationOf(node.Item(1))->ConstIndex, 1);
  EXPECT_EQ(rig.host.modes.size(), 0u);  // row 0 was never appended: the node holds 5, 1..8
}

// Force samples of a machining time, one every 0.5 s, at a constant force.
void WriteSamples(TOperationData& op, double duration) {
  // Steps of 0.5 are exact in binary, so t reaches duration itself: 3200 s gives 6401 samples.
  ResetResultStream(*op.ForceSampleStream, 0);
  for (double t = 0; t <= duration; t += 0.5) {
    op.ForceSampleStream->Write(EncodeForceSample({10.0f, 5.0f, static_cast<float>(t)}));
  }
  op.Duration = duration;
}

// With the width set to 0.5 s and the shift to 1 s, 1600 s keeps both as set. At 3200 s both are
// logged as 2.000 s, and at 3201 s as 2.100 s.
TEST(CalculationPipeline, LongOperationsWidenTheWindowShift) {
  struct Case {
    double duration;
    char separator;
    std::string width, shift;
  };
  const Case cases[] = {
      {3200, '.', "  - ширина окна анализа: 2.000 с.", "  - шаг сдвига окна анализа: 2.000 с."},
      {3201, '.', "  - ширина окна анализа: 2.100 с.", "  - шаг сдвига окна анализа: 2.100 с."},
      {3201, ',', "  - ширина окна анализа: 2,100 с.", "  - шаг сдвига окна анализа: 2,100 с."},
      {1600, '.', "  - ширина окна анализа: 0.500 с.", "  - шаг сдвига окна анализа: 1.000 с."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    OneOperation rig;
    // The separator is global, so it is set before the edit's text is given in that form and set
    // back to '.' right after the run, before the checks and the next case.
    text::UiLocale::SetDecimalSeparator(c.separator);
    rig.form.DynamicWindowWidthEdit.SetText(c.separator == '.' ? "0.5" : "0,5");
    rig.form.DynamicWindowShiftEdit.SetText("1");
    WriteSamples(rig.Zig(), c.duration);
    // Status 2 with detail 3 lets the run go on from the samples written above, and the status
    // afterwards shows the stage completed.
    rig.Zig().Status = 2;
    rig.ClearLog();
    rig.form.CalcDetailCombo.SetItemIndex(3);
    rig.Start(rig.ZigNode());
    text::UiLocale::SetDecimalSeparator('.');
    const auto lines = rig.LogLines();
    EXPECT_TRUE(HasLine(lines, c.width));
    EXPECT_TRUE(HasLine(lines, c.shift));
    EXPECT_EQ(rig.Zig().Status, 3u);
  }
}

// What the spectrum page shows at one moment of a run.
struct SpectrumShown {
  // A snapshot of the spectrum page's state, taken at each pump of the run.
  int bandBase = 0, perDecade = 0;
  double shift = 0, paletteStep = 0, largest = 0;
  std::vector<std::string> title;
  std::string lowestBandLabel;
};

TEST(CalculationPipeline, TheSpectrogramIsLabelledWhileItGrows) {
  OneOperation rig;
  // A force that turns at 1.3 Hz over 40 s, so that the bands hold something.
  ResetResultStream(*rig.Zig().ForceSampleStream, 0);
  // 801 samples, from 0 to 40 s in steps of 0.05 s, with the first component swinging between 5
  // and 15.
  for (int i = 0; i <= 800; ++i) {
    const double t = i * 0.05, f = 10 + 5 * std::sin(2 * M_PI * 1.3 * t);
    rig.Zig().ForceSampleStream->Write(
        EncodeForceSample({static_cast<float>(f), 2.0f, static_cast<float>(t)}));
  }
  rig.Zig().Duration = 40;
  rig.Zig().Status = 2;
  rig.form.SpectrDiscrSpin.SetValue(32);
  rig.form.DynamicWindowShiftEdit.SetText("0.5");
  rig.form.FrequencyVisualizationCheck.SetChecked(true);
  rig.form.CalcDetailCombo.SetItemIndex(3);
  // What a result shown before the run left.
  rig.form.SpectrumBandBase = -77;
  rig.form.SpectrumPointsPerDecade = 128;
  rig.form.SpectrumWindowShift = 1.0;
  rig.form.FreqSeries->SetPaletteStep(99);
  rig.form.FreqSeries->Clear();

  std::vector<SpectrumShown> shown;
  std::function<void()> watch = [&] {
    TForm1& f = rig.form;
    if (f.Calculating && f.FreqSeries->Count() > 0) {
      SpectrumShown now{f.SpectrumBandBase,
                        f.SpectrumPointsPerDecade,
                        f.SpectrumWindowShift,
                        f.FreqSeries->PaletteStep(),
                        f.FreqSeries->ValueRange().max,
                        f.FreqChart.Title().lines,
                        "0"};
      // The chart's label handler is asked for the left axis's value 0, which should be labelled
      // with the lowest band's frequency.
      f.FreqChart.OnGetAxisLabel(f.FreqChart.LeftAxis(), nullptr, 0, now.lowestBandLabel);
      shown.push_back(now);
    }
    rig.ui.ScheduleEvent(watch);  // at every pump of the run
  };
  rig.ui.ScheduleEvent(watch);
  rig.Start(rig.ZigNode());
  ASSERT_EQ(rig.Zig().Status, 3u);

  const std::vector<std::uint8_t> grid = rig.Zig().SpectrumGridStream->PlainCopy();
  const auto header = ReadSpectrumGridHeader(grid);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->PointsPerDecade, 32);
  ASSERT_GT(shown.size(), 3u);
  const std::string name = GetOperationName(&rig.Zig());
  // The lowest band's frequency is 10^(BandBase / 32): a BandBase of -32 gives 10^-1, formatted as
  // "0.1 Гц".
  const std::string lowest = text::FormatFloat("0.## Гц", std::pow(10.0, header->BandBase / 32.0));
  for (const SpectrumShown& s : shown) {
    EXPECT_EQ(s.bandBase, header->BandBase);
    EXPECT_EQ(s.perDecade, 32);
    EXPECT_EQ(s.shift, 0.5);
    EXPECT_GT(s.largest, 0);
    // At every moment the palette step is a sixteenth of the largest value shown so far.
    EXPECT_DOUBLE_EQ(s.paletteStep, s.largest / 16);
    ASSERT_EQ(s.title.size(), 2u);
    EXPECT_NE(s.title[1].find(name), std::string::npos) << s.title[1];
    EXPECT_EQ(s.lowestBandLabel, lowest);
  }
}

// Both runs use a forced overload with protection left on, so each reaches 0x103, and the three
// stored streams must match byte for byte.
TEST(CalculationPipeline, VisualAndPlainRunsStoreTheSameStreams) {
  std::vector<std::vector<std::uint8_t>> streams[2];
  for (int visual = 0; visual < 2; ++visual) {
    PipelineRig rig;
    rig.CheckStrategies(false, false);
    rig.form.ZigCheck.SetChecked(true);
    rig.ForceOverload();
    rig.Visualise(visual == 1);
    TPocketData* pocket = rig.AddPocket("Карман 1");
    rig.Start(rig.PocketNode(pocket));
    TOperationData& op = rig.Op(pocket, 0);
    EXPECT_EQ(op.Status, 0x103u);
    for (ResultStream* s :
         {op.MotionStream.get(), op.ForceSampleStream.get(), op.SpectrumGridStream.get()}) {
      streams[visual].push_back(s->PlainCopy());
    }
    if (visual == 1) {
      EXPECT_EQ(rig.form.PageControl2.ActivePage(), &rig.form.FreqPage);
      EXPECT_GT(rig.form.ForceSeries->Count(), 0u);
      EXPECT_GT(rig.form.FreqSeries->Count(), 0u);
      EXPECT_GT(rig.form.PathSeries->Count(), 0u);
      EXPECT_EQ(rig.form.GeometryChart.View().rotation, 360);
      // The visual run ends on the frequency page, with all three series drawn and the path turned
      // through its full 360.
      EXPECT_GT(rig.pipeline.Seconds().Display, 0);
    } else {
      // Nothing drawn live; the run's end shows the selected strategy's stored samples.
      EXPECT_EQ(rig.form.ForceSeries->Count(),
                static_cast<std::size_t>(op.ForceSampleStream->Size()) / TForceSample::Size);
    }
  }
  ASSERT_EQ(streams[0].size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(streams[0][i].empty()) << i;
    EXPECT_EQ(streams[0][i], streams[1][i]) << i;
  }
}

// The path shown again turns by the clock: each degree sleeps out what is left of its time in
// one wait of the pump (time passes only there), so a whole turn takes its 10 s without a
// spin, and Stop and Pause are served in the wait they come in.
TEST(CalculationPipeline, TheRotationSleepsOutEachDegree) {
  enum class Key { kNone, kStop, kPause };
  struct Case {
    const char* name;
    Key key;
  };
  const Case cases[] = {{"a whole turn", Key::kNone},
                        {"Stop during the turn", Key::kStop},
                        {"Pause held during the turn", Key::kPause}};
  // The time each degree of the turn gets: 10 s spread over 360 degrees, about 0.0278 s.
  constexpr double kDegree = 10.0 / 360;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneOperation rig;
    rig.clock.tick = 0;
    rig.ui.SetSleepClock(&rig.clock);
    rig.form.ToolPathVisualizationCheck.SetChecked(true);
    rig.form.CalcDetailCombo.SetItemIndex(1);  // the kept path shown again, nothing computed
    int rotationAtKey = -1;
    bool pauseSeen = false;
    if (c.key != Key::kNone) {
      // A key event fires at the pump step given as the second argument; the event one step later
      // records whether the pause reached the key.
      rig.ui.ScheduleEvent(
          [&] {
            rotationAtKey = rig.form.GeometryChart.View().rotation;
            if (c.key == Key::kStop) rig.form.StopCalcPocketKey.Click();
            if (c.key == Key::kPause) rig.form.PauseKey.SetDown(true);
          },
          100);
      rig.ui.ScheduleEvent([&] { pauseSeen = rig.form.PauseKey.Down(); }, 101);
    }
    // A loop that spun instead of sleeping would come here long before the turn's end.
    bool spun = false;
    rig.ui.ScheduleEvent(
        [&] {
          spun = true;
          rig.form.StopCalcPocketKey.Click();
        },
        5000);
    // Only the waits made during this run are kept, not those of the constructor's run.
    const std::size_t waitsBefore = rig.ui.TimedWaits().size();
    const double start = rig.clock.MonotonicSeconds();
    rig.Start(rig.ZigNode());
    const double seconds = rig.clock.MonotonicSeconds() - start;
    const std::vector<double> waits(rig.ui.TimedWaits().begin() + waitsBefore,
                                    rig.ui.TimedWaits().end());

    EXPECT_FALSE(spun);
    // Status 1: the kept path is only shown again, and nothing is computed.
    EXPECT_EQ(rig.Zig().Status, 1u);
    for (double w : waits) {
      EXPECT_GT(w, 0);
      // No wait is longer than one degree's time.
      EXPECT_LE(w, kDegree);
    }
    if (c.key == Key::kStop) {
      ASSERT_GE(rotationAtKey, 0);
      // After a stop the turn stays where the key found it, and less than 10 s pass.
      EXPECT_EQ(rig.form.GeometryChart.View().rotation, rotationAtKey);
      EXPECT_LT(seconds, 10.0);
    } else {
      EXPECT_EQ(rig.form.GeometryChart.View().rotation, 360);
      // One wait sleeps out each degree; each of the two events ends a wait early instead.
      EXPECT_EQ(waits.size(), c.key == Key::kPause ? 363u : 361u);
      // A whole turn of 360 degrees takes at least 360 × kDegree, which is 10 s.
      EXPECT_GE(seconds, 10.0);
    }
    if (c.key == Key::kPause) {
      EXPECT_TRUE(pauseSeen);
      EXPECT_FALSE(rig.form.PauseKey.Down()) << "the run's end raises the key";
    }
  }
}

// Detail 0 with path visualisation. The stop comes during the turn that shows the new path, so the
// path stage stands but emulation never starts.
TEST(CalculationPipeline, StopDuringTheRotationKeepsThePath) {
  OneOperation rig;
  rig.form.ToolPathVisualizationCheck.SetChecked(true);
  rig.form.CalcDetailCombo.SetItemIndex(0);
  rig.ClearLog();
  rig.ui.ScheduleEvent([&] { rig.form.StopCalcPocketKey.Click(); }, 200);
  rig.Start(rig.ZigNode());
  EXPECT_EQ(rig.Zig().Status, 1u);
  EXPECT_LT(rig.form.GeometryChart.View().rotation, 360);
  EXPECT_EQ(CountStarting(rig.LogLines(), kEmulationHeader), 0);
}

}  // namespace
}  // namespace wb::testing
