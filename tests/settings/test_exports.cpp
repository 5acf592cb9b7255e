/*
 * Exercises the workbench's exported entry points against a scripted toolkit shell and a pocket
 * port that records its calls. A test shows the window through the bench, with a module path
 * inside a fresh test folder. The settings file is named after that path and written into the
 * folder when the window is unloaded. Before a window exists, most calls are dropped, but
 * callbacks and the tolerance answer are kept. Host callbacks here are plain functions that reach
 * the bench and a second operation through globals.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/pipeline/calculation_pipeline.h"
#include "app/window_areas.h"
#include "app/workbench.h"
#include "model/motion_stream.h"
#include "model/result_stream.h"
#include "settings_rig.h"

namespace wb {
namespace {

// The toolkit side on scripted ports: records what the workbench asks of it.
struct ScriptedShell : WindowShell {
  // Hands the workbench the rig's ports, so every box and dialog it raises is recorded by the
  // rig's scripted UI.
  vcl::UiPorts& Ports() override { return rig.ports; }
  void Attach(TForm1&, void* parent) override {
    ++attached;
    lastParent = parent;
  }
  void Show(TForm1&) override { ++shown; }
  void ProcessMessages() override { ++pumped; }
  void Detach(TForm1&) override { ++detached; }
  PortsRig rig;
  // Call counts that let tests check the window is attached and detached once, yet shown on every
  // ShowForm.
  int attached = 0, shown = 0, pumped = 0, detached = 0;
  void* lastParent = nullptr;
};

// Stands in for the pocket port and records each call instead of building tree nodes or series.
struct RecordingPockets : PocketPort {
  void AddPocket(WindowAreas&, THostPocketData& pocket) override { pockets.push_back(&pocket); }
  void AddFloorCurve(WindowAreas&, const double*, std::int32_t count,
                     std::uint32_t series) override {
    curves.push_back({count, series});
  }
  void LoadResultsFile(WindowAreas&, const std::string& name) override { loaded.push_back(name); }
  std::vector<THostPocketData*> pockets;
  std::vector<std::pair<int, std::uint32_t>> curves;
  std::vector<std::string> loaded;
};

class Exports : public ::testing::Test {
 protected:
  // The settings file takes this name with an .ini extension in the same folder.
  std::string Module() const { return (folder_.path / "libCavitor.so").string(); }
  void Show() { bench_.ShowForm(nullptr, Module(), ""); }
  TestFolder folder_;
  ScriptedShell shell_;
  RecordingPockets pockets_;
  Workbench bench_{shell_, pockets_};
};

// Answers -1, which the run reads as a failed stage.
int32_t FailingPath(void*, int32_t) { return -1; }
int gReloads = 0;
void Reload() { ++gReloads; }

TEST_F(Exports, BeforeTheWindowOnlyCallbacksAndTheToleranceAnswer) {
  // With no window yet, the tolerance is the default 0.1.
  EXPECT_EQ(bench_.GetEpsilon(), 0.1);
  EXPECT_TRUE(bench_.AddCallBack(reinterpret_cast<void*>(&FailingPath), 1));
  EXPECT_TRUE(bench_.AddCallBack(reinterpret_cast<void*>(&Reload), 2));
  // Only slots 1 and 2 are accepted; slots 3 and 0 are refused.
  EXPECT_FALSE(bench_.AddCallBack(reinterpret_cast<void*>(&Reload), 3));
  EXPECT_FALSE(bench_.AddCallBack(reinterpret_cast<void*>(&Reload), 0));
  THostPocketData pocket{};
  pocket.Kind = 1;
  const double points[] = {0, 0, 0, 1, 1, 0};
  bench_.SetUnits(5);  // no window: no box either
  bench_.AddPocket(&pocket);
  bench_.AddFloorCurve(points, 2, 1);
  bench_.AddLogString("x");
  bench_.GoToForm(1);
  // None of these calls created the window or reached the pocket port.
  EXPECT_EQ(bench_.Form1(), nullptr);
  EXPECT_TRUE(pockets_.pockets.empty());
  EXPECT_TRUE(pockets_.curves.empty());
  EXPECT_TRUE(shell_.rig.ui.Boxes().empty());
  // The slots filled before the window reach it.
  Show();
  ASSERT_NE(bench_.Form1(), nullptr);
  // The slot-1 callback stored before the window now runs, and its -1 answer reads as Failed; slot
  // 2 is bound to the reload key.
  EXPECT_EQ(bench_.Run()->CalcPocketCallBack(nullptr, 3), StageResult::Failed);
  gReloads = 0;
  bench_.Form1()->ReloadKey.UserClick();
  EXPECT_EQ(gReloads, 1);
}

TEST_F(Exports, UnitsAndTheTolerance) {
  Show();
  // Before the host's first SetUnits the factor is 0: the tolerance itself, not infinity.
  EXPECT_EQ(bench_.GetEpsilon(), 0.1);
  bench_.SetUnits(2);
  // Units 2 set the factor to 25.4, and the tolerance is divided by it: 0.1 / 25.4 ≈ 0.003937.
  EXPECT_DOUBLE_EQ(bench_.GetEpsilon(), 0.1 / 25.4);
  bench_.SetUnits(1);
  EXPECT_EQ(bench_.GetEpsilon(), 0.1);
  shell_.rig.ui.ExpectBox(std::string(kUnknownUnits), vcl::ModalResult::kOk);
  // An unknown code raises an error box without a beep and leaves both the factor and the
  // tolerance as they were.
  bench_.SetUnits(5);
  ASSERT_EQ(shell_.rig.ui.Boxes().size(), 1u);
  EXPECT_EQ(shell_.rig.ui.Boxes()[0].request.icon, vcl::MsgIcon::kError);
  EXPECT_FALSE(shell_.rig.ui.Boxes()[0].beepBefore);
  EXPECT_EQ(bench_.Form1()->UnitsFactor, 25.4);
  EXPECT_DOUBLE_EQ(bench_.GetEpsilon(), 0.1 / 25.4);
}

TEST_F(Exports, ShowFormMakesOneWindowAndLoadsEveryFileNamed) {
  int parentWidget = 0;
  // Only the first call attaches the window, with this parent. Later calls show it again and load
  // any file named, giving one attach and three shows.
  bench_.ShowForm(&parentWidget, Module(), "");
  TForm1* first = bench_.Form1();
  bench_.ShowForm(nullptr, (folder_.path / "other.so").string(), "a.syp");
  bench_.ShowForm(nullptr, "", "a.syp");
  EXPECT_EQ(bench_.Form1(), first);
  // Neither a different nor an empty module path replaces the first one.
  EXPECT_EQ(bench_.HostModulePath(), Module());
  EXPECT_EQ(shell_.attached, 1);
  EXPECT_EQ(shell_.lastParent, &parentWidget);
  EXPECT_EQ(shell_.shown, 3);
  EXPECT_EQ(pockets_.loaded, (std::vector<std::string>{"a.syp", "a.syp"}));
  // The settings file is named after the first module path and written when the window goes.
  EXPECT_TRUE(bench_.Unload(false));
  EXPECT_EQ(bench_.Form1(), nullptr);
  EXPECT_EQ(shell_.detached, 1);
  EXPECT_TRUE(fs::exists(folder_.path / "libCavitor.ini"));
  EXPECT_FALSE(fs::exists(folder_.path / "other.ini"));
}

TEST_F(Exports, UnloadAsksFirstWhenTold) {
  Show();
  // Results with paths that count as unsaved: the question comes first.
  bench_.Areas()->ResultsFile.LoadResultsFile(std::string(WB_TEST_DATA_DIR) +
                                              "/../../examples/three-pockets.syp");
  // Marking the results unsaved makes Unload ask its question before anything else.
  bench_.Form1()->ResultsSaved = false;
  const std::string question =
      "Вы имеете несохраненные данные предыдущих расчетов\nВы желаете их сохранить?";
  shell_.rig.ui.ExpectBox(question, vcl::ModalResult::kCancel);
  // Cancel keeps the window and writes no settings file.
  EXPECT_FALSE(bench_.Unload(true));
  EXPECT_NE(bench_.Form1(), nullptr);
  EXPECT_FALSE(fs::exists(folder_.path / "libCavitor.ini"));
  shell_.rig.ui.ExpectBox(question, vcl::ModalResult::kNo);
  // No closes without saving the results, but the settings file is still written.
  EXPECT_TRUE(bench_.Unload(true));
  EXPECT_TRUE(shell_.rig.ui.AllExpectationsUsed());
  EXPECT_TRUE(fs::exists(folder_.path / "libCavitor.ini"));
  EXPECT_TRUE(bench_.Unload(true));  // nothing left to close
}

// Callback 1 of a test host: appends one line to the operation it is given and one to
// another operation.
Workbench* gBench = nullptr;
TOperationData* gStranger = nullptr;
// Returns the host mode it was given, so the stage result follows the mode the run passes in.
int32_t HostPath(void* operation, int32_t hostMode) {
  gBench->AddLineMotion(static_cast<TOperationData*>(operation), 60, 1, 2, 0);
  gBench->AddCircleMotion(static_cast<TOperationData*>(operation), 120, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                          1, 1);
  // The stranger is not the operation this callback runs for, so this motion is dropped.
  gBench->AddLineMotion(gStranger, 60, 9, 9, 9);
  return hostMode;
}

// Decodes an operation's motion stream through a snapshot of its bytes; an operation with no
// stream yields no moves.
std::vector<MotionMove> Moves(const TOperationData& op) {
  std::vector<MotionMove> moves;
  if (!op.MotionStream) return moves;
  const StreamSnapshot snapshot(*op.MotionStream);
  MotionReader reader(snapshot.Bytes());
  for (MotionMove m; reader.Next(m);) moves.push_back(m);
  return moves;
}

TEST_F(Exports, MotionsGoOnlyToTheOperationOfTheRunningCallback) {
  Show();
  bench_.SetUnits(2);  // motions are never converted
  gBench = &bench_;
  TOperationData op, stranger;
  op.MotionStream = NewResultStream();
  stranger.MotionStream = NewResultStream();
  gStranger = &stranger;
  bench_.AddCallBack(reinterpret_cast<void*>(&HostPath), 1);
  EXPECT_EQ(bench_.Run()->CalcPocketCallBack(&op, 6), StageResult::Done);  // any answer above 0
  // The running operation is cleared when the callback returns, so the two motions added below
  // find no target and are ignored.
  EXPECT_EQ(bench_.RunningOperation(), nullptr);
  bench_.AddLineMotion(&op, 60, 5, 5, 5);  // after the callback returned: ignored
  bench_.AddLineMotion(nullptr, 60, 5, 5, 5);

  const auto moves = Moves(op);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].Head.Feed, 1.0f);
  EXPECT_EQ(moves[0].Head.X, 1.0f);
  EXPECT_EQ(moves[0].Head.Y, 2.0f);
  EXPECT_EQ(moves[0].Head.Z, 0.0f);
  EXPECT_TRUE(moves[1].IsArc());
  EXPECT_EQ(moves[1].Head.Feed, 2.0f);
  EXPECT_TRUE(Moves(stranger).empty());
}

TEST_F(Exports, FloorCurvesNeedPointsAndASeries) {
  Show();
  const double points[] = {0, 0, 0, 10, 0, 0, 10, 5, 0};
  // Each of these calls lacks something: no points, a single point, a negative count, or series 0.
  // None of them reaches the port.
  bench_.AddFloorCurve(nullptr, 3, 7);
  bench_.AddFloorCurve(points, 1, 7);
  bench_.AddFloorCurve(points, -3, 7);
  bench_.AddFloorCurve(points, 3, 0);
  EXPECT_TRUE(pockets_.curves.empty());
  bench_.AddFloorCurve(points, 3, 7);
  EXPECT_EQ(pockets_.curves, (std::vector<std::pair<int, std::uint32_t>>{{3, 7}}));
}

TEST_F(Exports, PocketsReachTheTreeAndStaleHandlesAreIgnored) {
  // A plain PocketPort in place of the recorder, so pockets build real tree nodes and series.
  PocketPort tree;
  Workbench bench(shell_, tree);
  bench.ShowForm(nullptr, Module(), "");
  bench.SetUnits(1);
  TForm1& f = *bench.Form1();
  THostPocketData pocket{};
  pocket.Kind = 1;
  pocket.Depth = 20;
  pocket.CornerRadius = 12;
  bench.AddPocket(&pocket);
  // AddPocket writes the handle of the pocket's new geometry series back into the host's struct.
  const std::uint32_t handle = pocket.GeometrySeries;
  ASSERT_NE(handle, 0u);
  chart::Vector3DSeries* contour = bench.Areas()->Pockets.SeriesOfHandle(handle);
  ASSERT_NE(contour, nullptr);
  const double square[] = {0, 0, 0, 60, 0, 0, 60, 40, 0, 0, 40, 0, 0, 0, 0};
  // Five points close the 60 by 40 rectangle by repeating the first point.
  bench.AddFloorCurve(square, 5, handle);
  const std::size_t segments = contour->Count();
  EXPECT_GT(segments, 0u);
  // A null point array and an unknown handle both leave the series' segment count unchanged.
  bench.AddFloorCurve(nullptr, 5, handle);
  bench.AddFloorCurve(square, 5, handle + 1000);
  EXPECT_EQ(contour->Count(), segments);

  THostPocketData unknown{};
  // A pocket of an unknown kind gets no series, keeps handle 0, and adds no tree node.
  unknown.Kind = 7;
  bench.AddPocket(&unknown);
  EXPECT_EQ(unknown.GeometrySeries, 0u);
  EXPECT_EQ(f.PocketTreeView.TopCount(), 1);

  // Destroying the pockets empties the tree and forgets their handles, so the old handle no longer
  // finds a series.
  bench.DestroyPockets();
  EXPECT_EQ(f.PocketTreeView.TopCount(), 0);
  EXPECT_EQ(bench.Areas()->Pockets.SeriesOfHandle(handle), nullptr);
  bench.AddFloorCurve(square, 5, handle);  // stale: nothing, no crash
  bench.Unload(false);
}

TEST_F(Exports, WindowOperations) {
  Show();
  TForm1& f = *bench_.Form1();
  // A hand-set state, used to show which exported calls leave it alone.
  f.PageControl1.SetActivePage(&f.SetupPage);
  f.PageControl2.SetActivePage(&f.ForcePage);
  f.StartCalcPocketKey.SetEnabled(false);
  f.StopCalcPocketKey.SetEnabled(true);
  // GoToForm codes 0 and 2, page 2 and resize 3 change nothing checked here.
  for (int code : {0, 2}) bench_.GoToForm(code);
  bench_.SetActivePage(2);
  bench_.ResizeForm(3);
  EXPECT_EQ(f.PageControl1.ActivePage(), &f.SetupPage);
  EXPECT_EQ(f.PageControl2.ActivePage(), &f.ForcePage);
  EXPECT_FALSE(f.StartCalcPocketKey.Enabled());
  EXPECT_EQ(f.State(), vcl::WindowState::kNormal);

  bench_.GoToForm(1);  // an empty tree: the pages and keys, nothing selected
  EXPECT_EQ(f.PageControl1.ActivePage(), &f.AnalysisPage);
  EXPECT_EQ(f.PageControl2.ActivePage(), &f.GeometryPage);
  EXPECT_TRUE(f.StartCalcPocketKey.Enabled());
  EXPECT_FALSE(f.StopCalcPocketKey.Enabled());
  EXPECT_EQ(f.PocketTreeView.Selected(), nullptr);

  // Page 0 selects the log page and page 1 the analysis page; resize 2 maximizes the window and
  // resize 1 minimizes it.
  bench_.SetActivePage(0);
  EXPECT_EQ(f.PageControl1.ActivePage(), &f.LogPage);
  bench_.SetActivePage(1);
  EXPECT_EQ(f.PageControl1.ActivePage(), &f.AnalysisPage);
  bench_.ResizeForm(2);
  EXPECT_EQ(f.State(), vcl::WindowState::kMaximized);
  bench_.ResizeForm(1);
  EXPECT_EQ(f.State(), vcl::WindowState::kMinimized);

  bench_.SetFormCaption("\xC4\xE5\xF2\xE0\xEB\xFC 1");  // "Деталь 1" in code page 1251
  EXPECT_EQ(f.Caption(), "Деталь 1");
  bench_.AddLogString("\xC3\xEE\xF2\xEE\xE2");  // "Готов"
  ASSERT_FALSE(f.LogMemo.Lines().empty());
  // Host text is converted from the single-byte code page to UTF-8 before it reaches the caption
  // or the log.
  EXPECT_TRUE(f.LogMemo.Lines().back().ends_with(" - Готов")) << f.LogMemo.Lines().back();
}

TEST_F(Exports, GoToFormShowsTheFirstPocket) {
  Show();
  TForm1& f = *bench_.Form1();
  // Two top-level nodes added directly; GoToForm 1 then selects the first, focuses the tree and
  // fires its click handler with the tree as sender.
  vcl::TreeNode& first = f.PocketTreeView.AddChild(nullptr, "1: Карман");
  f.PocketTreeView.AddChild(nullptr, "2: Карман");
  int clicks = 0;
  f.PocketTreeView.OnClick.Add([&](vcl::Component& sender) {
    EXPECT_EQ(&sender, &f.PocketTreeView);
    ++clicks;
  });
  bench_.GoToForm(1);
  EXPECT_EQ(f.PocketTreeView.Selected(), &first);
  EXPECT_TRUE(f.PocketTreeView.Focused());
  EXPECT_GE(clicks, 1);
}

}  // namespace
}  // namespace wb
