// Every failure of the neural path stages (spiral set-up, trochoidal engage, spiral, wall
// cleaning and neural offset) made to happen in a real run through the window: the box the
// machinist reads, the operation's status and streams, the network clip being recorded, the
// progress bar and the log.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/pipeline/neural_window.h"
#include "app/qt/qt_pipeline_canvas.h"
#include "neural/planner_faults.h"
#include "platform/chart/qt/qt_support.h"
#include "tests/chart/qt/qt_app.h"
#include "tests/clips/avi_probe.h"
#include "tests/pipeline/pipeline_rig.h"

namespace wb::testing {
namespace {

// Makes the planner runs of its lifetime take one failure.
class ScopedPlannerFault {
 public:
  explicit ScopedPlannerFault(PlannerFault fault) { InjectedPlannerFault = fault; }
  ~ScopedPlannerFault() { InjectedPlannerFault = PlannerFault::kNone; }
  ScopedPlannerFault(const ScopedPlannerFault&) = delete;
  ScopedPlannerFault& operator=(const ScopedPlannerFault&) = delete;
};

// The rig with the window's painter and the real planner on a 100 × 60 mm pocket, small
// network layers (128 and 256 cells), no strategy checked.
struct NeuralRig : PipelineRig {
  NeuralRig() {
    pipeline.SetCanvas(MakeQtPipelineCanvas(chart::ToQFont(form.SynapChart.Title().font)));
    form.SynapChart.SetSize(240, 180);
    pipeline.GenerateNeuralToolPath = [this](TOperationData& op, PipelineCanvas* canvas) {
      return neural.GenerateNeuralToolPath(op, canvas);
    };
    CheckStrategies(false, false);
    form.SynapLayer1SizeCombo.SetItemIndex(1);
    form.SynapLayer2SizeCombo.SetItemIndex(0);
    pocket = AddNeuralPocket(*this, "Карман 1", {Rectangle(0, 0, 100, 60)});
  }
  NeuralWindow neural{NeuralBindingOf(form, areas)};
  TPocketData* pocket = nullptr;
};

constexpr const char* kPrepareTitle = "Подготовка к построению спиральной траектории";
constexpr const char* kEngageTitle = "Построение трохоидальной траектории врезания";
constexpr const char* kSpiralTitle = "Построение спиральной траектории";
constexpr const char* kWallsTitle = "Подчистка стенок кармана";
constexpr const char* kOffsetTitle = "Фрезерование методом нейросмещения";

constexpr int kConstantSpiral = 6, kVariableSpiral = 7, kOffset = 8;  // tree rows

struct Case {
  PlannerFault fault;
  int row;            // the strategy
  const char* title;  // of the network chart while the box is up: the stage that failed
  const char* box;
  bool clip;      // the network clip of the path stages was being recorded
  bool stored;    // the operation held a path from an earlier run
  bool barShown;  // the solver's bar, at 0, is still shown; the path stages' is hidden
};

TEST(NeuralFailures, EachPathStageFailureIsReportedAndLeavesTheOperationSound) {
  const Case cases[] = {
      {PlannerFault::kOpenBoundary2, kConstantSpiral, kPrepareTitle,
       "Ошибка!\nПроцедура формирования граничных условий для второго слоя клеточной нейронной "
       "сети закончилась неудачей - получена разомкнутая граница. Возможно для второго слоя "
       "сети заданы слишком маленькие размеры.",
       false, false, true},
      {PlannerFault::kNoSeam, kVariableSpiral, kPrepareTitle,
       "Ошибка!\nПроцедура формирования граничных условий для второго слоя клеточной нейронной "
       "сети закончилась неудачей. Произошла непредвиденная ошибка при поиске точки контура "
       "кармана, максимально удаленной от линии экстремума.",
       false, true, true},
      {PlannerFault::kEmptyScale, kVariableSpiral, kPrepareTitle,
       "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. "
       "Произошла непредвиденная ошибка: нелинейная шкала границ зоны возбуждения имеет "
       "нулевую длину.",
       false, false, true},
      {PlannerFault::kEngageNoLine, kOffset, kEngageTitle,
       "Ошибка!\nПроцедура формирования зоны трохоидального врезания закончилась неудачей. "
       "Произошла непредвиденная ошибка: линия экстремума не содержит ни одной точки.",
       false, true, true},
      {PlannerFault::kEngageZeroAngle, kConstantSpiral, kEngageTitle,
       "Ошибка!\nПроцедура формирования зоны трохоидального врезания закончилась неудачей. "
       "Произошла непредвиденная ошибка: максимально допустимое значение центрального угла "
       "сегмента трохоиды равно нулю.",
       false, false, true},
      {PlannerFault::kEngageNoStart, kVariableSpiral, kEngageTitle,
       "Ошибка!\nПроцедура построения трохоидальной траектории врезания закончилась неудачей. "
       "Невозможно определить начальную точку траектории.",
       false, false, true},
      {PlannerFault::kEngageNoEnd, kOffset, kEngageTitle,
       "Ошибка!\nПроцедура построения трохоидальной траектории врезания закончилась неудачей. "
       "Невозможно определить конечную точку траектории.",
       false, true, true},
      {PlannerFault::kZeroGradient, kVariableSpiral, kSpiralTitle,
       "Ошибка!\nПроцедура формирования граничных условий для второго слоя клеточной нейронной "
       "сети закончилась неудачей. Вектор градиента имеет нулевую длину.",
       true, true, false},
      {PlannerFault::kNoLapStart, kConstantSpiral, kSpiralTitle,
       "Ошибка!\nПроцедура построения спиральной траектории закончилась неудачей. Произошла "
       "непредвиденная ошибка при поиске начальной точки нового витка спирали.",
       true, false, false},
      {PlannerFault::kSpiralNoEnd, kVariableSpiral, kSpiralTitle,
       "Ошибка!\nПроцедура построения спиральной траектории закончилась неудачей. Невозможно "
       "определить конечную точку траектории.",
       true, false, false},
      {PlannerFault::kWallNoStart, kConstantSpiral, kWallsTitle,
       "Ошибка!\nПроцедура подчистки стенок закончилась неудачей. Невозможно определить "
       "начальную точку процедуры.",
       true, true, false},
      {PlannerFault::kWallBridge, kConstantSpiral, kWallsTitle,
       "Ошибка!\nПроцедура подчистки стенок закончилась неудачей. Произошла непредвиденная "
       "ошибка при соединении двух участков траектории подчистки стенок.",
       true, false, false},
      {PlannerFault::kWallNoPassStart, kOffset, kOffsetTitle,
       "Ошибка!\nПроцедура подчистки стенок закончилась неудачей. Произошла непредвиденная "
       "ошибка при поиске начальной точки нового участка траектории подчистки стенок.",
       true, false, false},
      {PlannerFault::kWallBrokenPass, kVariableSpiral, kWallsTitle,
       "Ошибка!\nПроцедура подчистки стенок закончилась неудачей. При построении сегмента "
       "траектории получена разорванная линия.",
       true, true, false},
      {PlannerFault::kWallTransition, kOffset, kOffsetTitle,
       "Ошибка!\nПроцедура подчистки стенок закончилась неудачей. Произошла непредвиденная "
       "ошибка при плоском переходе к точке врезания на следующий уровень.",
       true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    clip_test::ScratchDir scratch;
    const std::string clipFile = scratch.Path("spiral.avi");
    NeuralRig rig;
    vcl::TreeNode& node = rig.PocketNode(rig.pocket);
    vcl::CheckBox* checks[] = {&rig.form.SynapSpiral1Check, &rig.form.SynapSpiral2Check,
                               &rig.form.SynapOffsetCheck};
    checks[c.row - kConstantSpiral]->SetChecked(true);

    // A stored path comes from a run of the path alone, without clips.
    rig.form.CalcDetailCombo.SetItemIndex(c.stored ? 1 : 0);
    std::vector<std::vector<std::uint8_t>> before;
    std::uint32_t statusBefore = 0;
    if (c.stored) {
      rig.Start(node);
      rig.neural.ClearNeuralAnalysisArrays();  // as the window does after every pocket
      const TOperationData& op = rig.Op(rig.pocket, c.row);
      ASSERT_EQ(op.Status, 1u);
      for (OperationStreamField f : kOperationStreams) before.push_back((op.*f)->PlainCopy());
      statusBefore = op.Status;
    }
    const std::int32_t flagsBefore = rig.pocket->Flags;
    rig.form.ResultsSaved = true;
    rig.form.LogMemo.Clear();

    // The clips of the analysis are declined; the path stages' clip is recorded.
    rig.form.AnimationCheck.SetChecked(true);
    rig.form.NonRecalcCheck.SetChecked(false);
    const int analysisClips = c.row == kVariableSpiral ? 3 : 2;
    for (int i = 0; i < analysisClips; ++i) rig.ui.ExpectSaveDialog(std::nullopt);
    if (c.clip) rig.ui.ExpectSaveDialog(clipFile);
    std::string titleAtBox;
    bool networkPageAtBox = false, barShownAtBox = false, clipClosedAtBox = false;
    int barAtBox = -1;
    rig.ui.ExpectBox(c.box, vcl::ModalResult::kOk, [&] {
      const auto& lines = rig.form.SynapChart.Title().lines;
      titleAtBox = lines.empty() ? "" : lines.front();
      networkPageAtBox = rig.form.PageControl2.ActivePage() == &rig.form.SynapPage;
      barShownAtBox = rig.form.ProgressBar.Visible();
      barAtBox = rig.form.ProgressBar.Position();
      clipClosedAtBox = c.clip && clip_test::ParseAvi(clipFile).Ok;
    });
    {
      ScopedPlannerFault fault(c.fault);
      rig.Start(c.stored ? node.Item(c.row) : node);
    }
    ASSERT_EQ(node.Count(), kOperationCount);
    const TOperationData& op = rig.Op(rig.pocket, c.row);
    EXPECT_TRUE(rig.ui.AllExpectationsUsed());
    ASSERT_FALSE(rig.ui.Boxes().empty());
    EXPECT_TRUE(rig.ui.Boxes().back().beepBefore);

    // The box came up over the network page of the stage that failed, with the path
    // stages' progress bar already hidden and their clip already closed.
    EXPECT_EQ(titleAtBox, c.title);
    EXPECT_TRUE(networkPageAtBox);
    EXPECT_EQ(barShownAtBox, c.barShown);
    EXPECT_EQ(barAtBox, 0);
    EXPECT_EQ(clipClosedAtBox, c.clip);
    EXPECT_EQ(rig.form.ProgressBar.Visible(), c.barShown);
    EXPECT_EQ(rig.form.ProgressBar.Position(), 0);

    // The clip holds the frames made up to the failure and plays.
    const auto& dialogs = rig.ui.Dialogs();
    if (c.clip) {
      ASSERT_FALSE(dialogs.empty());
      EXPECT_EQ(dialogs.back().request.title,
                "Сохранение анимационного клипа процедуры построения нейроспирали");
      clip_test::ExpectPlayableClip(clipFile, 1);
    }

    // A stored path stays as it was, with every stream and the saved state; without one the
    // operation is marked failed at the path and holds nothing.
    if (c.stored) {
      EXPECT_EQ(op.Status, statusBefore);
      for (std::size_t i = 0; i < kOperationStreams.size(); ++i) {
        EXPECT_EQ((op.*kOperationStreams[i])->PlainCopy(), before[i]) << i;
      }
      EXPECT_TRUE(rig.form.ResultsSaved);
    } else {
      EXPECT_EQ(op.Status, 8u);
      for (std::size_t i = 0; i < kOperationStreams.size(); ++i) {
        EXPECT_EQ((op.*kOperationStreams[i])->Size(), 0) << i;
      }
    }
    EXPECT_EQ(rig.pocket->Flags, flagsBefore);

    // One error line, the stage's closing status, and nothing after the path.
    const auto lines = rig.LogLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("*** Ошибка", 0) == 0; }),
              1);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "*** Ошибка: Не удалось сформировать траекторию инструмента."),
              lines.end());
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) {
                             return l.rfind("    -  статус завершения: «Ошибка»", 0) == 0;
                           }),
              lines.end());
    EXPECT_EQ(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) {
                             return l.find("Эмуляции процесса резания") != std::string::npos;
                           }),
              lines.end());
  }
}

}  // namespace
}  // namespace wb::testing
