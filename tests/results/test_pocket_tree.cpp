// Pocket intake and the pocket tree: the defaults of a new pocket, node texts and numbers, the
// count label, floor contours and emptying.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/pockets/pocket_intake.h"
#include "tests/results/pocket_rig.h"

namespace wb {
namespace {

using testing::PocketRig;
// Stands for an unparsable or undefined input in the fallback cases below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PocketIntake, DefaultsFromCornerRadiusAndDepth) {
  PocketRig rig;
  rig.recommendations.CutSpeed = 100;
  const TPocketData* p = rig.Add(1, 12, 20.3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ToolD, 8);
  EXPECT_EQ(p->ToolFL, 13);
  EXPECT_EQ(p->ToolL, 26);
  EXPECT_EQ(p->ToolZ, 2);
  EXPECT_EQ(p->ToolR1, 0);
  EXPECT_DOUBLE_EQ(p->ToothFeed, 0.045);
  // Table feed is tooth feed times cut speed in mm per minute times teeth over the tool's
  // circumference: 0.045·100·1000·2/(π·8) ≈ 358.1.
  EXPECT_NEAR(p->TableFeed, 0.045 * 100 * 1000 * 2 / (M_PI * 8), 1e-9);
  EXPECT_EQ(p->FeatureTag, 99u);
  EXPECT_EQ(p->Flags, 0);
}

// Radii 10 and 12 give 7 and 8; zero, negative, NaN, 1 and radii from 34.3 up all fall back to 24.
TEST(PocketIntake, ToolDiameterFallsBackTo24) {
  struct Case {
    double radius;
    double diameter;
  };
  for (const Case c : {Case{10, 7}, Case{12, 8}, Case{1, 24}, Case{40, 24}, Case{-5, 24},
                       Case{kNaN, 24}, Case{0, 24}, Case{34.3, 24}, Case{35, 24}}) {
    SCOPED_TRACE(c.radius);
    EXPECT_EQ(RecommendedToolDiameter(c.radius), c.diameter);
  }
}

TEST(PocketIntake, TableFeedAndToothFeed) {
  // The same formula: 0.047·100·1000·2/(π·10) ≈ 299.2; a second argument of zero, below zero or
  // NaN gives 0 rather than a division.
  EXPECT_NEAR(CalcTableFeed(2, 10, 100, 0.047), 299.2, 0.05);
  EXPECT_EQ(CalcTableFeed(2, 0, 100, 0.047), 0);
  EXPECT_EQ(CalcTableFeed(2, -3, 100, 0.047), 0);
  EXPECT_EQ(CalcTableFeed(2, kNaN, 100, 0.047), 0);
  struct Case {
    double d;
    double fz;
  };
  // Diameter 25 gives 0.09 but 24.99 already 0.088; NaN and negative diameters take the lowest
  // feed, 0.001.
  for (const Case c : {Case{25, 0.09}, Case{24.99, 0.088}, Case{0.5, 0.001}, Case{1, 0.005},
                       Case{8, 0.045}, Case{11.9, 0.05}, Case{kNaN, 0.001}, Case{-1, 0.001}}) {
    SCOPED_TRACE(c.d);
    EXPECT_EQ(ToothFeedByDiameter(c.d), c.fz);
  }
}

// NaN, negative or zero inputs are replaced by fixed defaults, while CutStep is taken as given
// when its auto switch is off.
TEST(PocketIntake, UnparsableRecommendationsTakeTheirDefaults) {
  RecommendedDefaultsInput in;
  in.CutSpeed = kNaN;
  in.SafetyDistance = -1;
  in.FilletsRadius = kNaN;
  in.Rapid = 0;
  in.SpindelFreq = kNaN;
  in.SpindelFrict = kNaN;
  in.BlankFreq = kNaN;
  in.BlankFrict = kNaN;
  in.ToolMaterialYoung = kNaN;
  in.CutStepAuto = false;
  in.CutStep = 33;
  TPocketData p;
  p.CornerRadius = 12;
  SetRecommendedDefaults(p, in);
  EXPECT_EQ(p.CutSpeed, 100);
  EXPECT_EQ(p.SafetyDistance, 3.0);
  EXPECT_EQ(p.FilletsRadius, 8.0);
  EXPECT_EQ(p.Rapid, 15000);
  EXPECT_EQ(p.SpindelFreq, 53.8);
  EXPECT_EQ(p.SpindelFrict, 8.41);
  EXPECT_EQ(p.BlankFreq, 3.37);
  EXPECT_EQ(p.BlankFrict, 2.78);
  EXPECT_EQ(p.ToolMaterialYoung, 31600);
  EXPECT_EQ(p.MaterialIndex, 0);
  EXPECT_EQ(p.EngagesType, 2);
  EXPECT_EQ(p.FilletsType, 0);
  EXPECT_EQ(p.CutStep, 33);
  // A zero radius is a valid rounding radius.
  in.FilletsRadius = 0;
  // Only an invalid radius falls back, so this zero must stay zero rather than become 8 again.
  SetRecommendedDefaults(p, in);
  EXPECT_EQ(p.FilletsRadius, 0);
}

// The switches are written from the input on every call, so a leftover 1 is cleared when the input
// is false; every auto switch comes out as 1.
TEST(PocketIntake, ResonanceSwitchesAreZeroOrOne) {
  RecommendedDefaultsInput in;
  TPocketData p;
  p.BlankResonance = 1;  // left over from somewhere else
  p.SpindelResonance = 1;
  SetRecommendedDefaults(p, in);
  EXPECT_EQ(p.BlankResonance, 0);
  EXPECT_EQ(p.SpindelResonance, 0);
  in.BlankResonance = true;
  SetRecommendedDefaults(p, in);
  EXPECT_EQ(p.BlankResonance, 1);
  for (int* flag : {&p.CutSpeedAuto, &p.ToothFeedAuto, &p.CutDepthAuto, &p.CutStepAuto,
                    &p.SafetyDistanceAuto, &p.EngagesTypeAuto, &p.FilletsTypeAuto}) {
    EXPECT_EQ(*flag, 1);
  }
}

// Numbers ending in 1 take the singular form and those ending in 2 to 4 the second form, except 11
// to 14, which take the plural like 5; 101, 111 and 112 check that only the last two digits
// decide.
TEST(PocketIntake, CountLabelPluralForms) {
  struct Case {
    int n;
    const char* text;
  };
  for (const Case c : {Case{1, "Найден 1 карман:"}, Case{21, "Найден 21 карман:"},
                       Case{3, "Найдено 3 кармана:"}, Case{22, "Найдено 22 кармана:"},
                       Case{5, "Найдено 5 карманов:"}, Case{11, "Найдено 11 карманов:"},
                       Case{12, "Найдено 12 карманов:"}, Case{111, "Найдено 111 карманов:"},
                       Case{112, "Найдено 112 карманов:"}, Case{101, "Найден 101 карман:"}}) {
    EXPECT_EQ(PocketCountText(c.n), c.text);
  }
}

// The second pocket brings a top "Все карманы:" node with no data, so three pockets make four top
// items while pocket numbers still start at 1; adding a pocket also unchecks the tool check box.
TEST(PocketTreeTest, NodesNumbersAndThePartNode) {
  PocketRig rig;
  rig.identTool.SetChecked(true);
  rig.Add(1);
  EXPECT_EQ(rig.tree.TopCount(), 1);
  EXPECT_EQ(rig.tree.TopItem(0).Text(), "1: Прямоугольный карман");
  EXPECT_EQ(rig.countLabel.Caption(), "Найден 1 карман:");
  EXPECT_FALSE(rig.identTool.Checked());
  rig.Add(2);
  rig.Add(3);
  ASSERT_EQ(rig.tree.TopCount(), 4);
  EXPECT_EQ(rig.tree.TopItem(0).Text(), "Все карманы:");
  EXPECT_FALSE(rig.tree.TopItem(0).HasData());
  EXPECT_EQ(rig.tree.TopItem(1).Text(), "1: Прямоугольный карман");
  EXPECT_EQ(rig.tree.TopItem(2).Text(), "2: Цилиндрический карман");
  EXPECT_EQ(rig.tree.TopItem(3).Text(), "3: Обобщенный карман");
  EXPECT_EQ(rig.countLabel.Caption(), "Найдено 3 кармана:");
}

// A rejected kind returns nullptr and leaves the host record's series handle, the tree and the
// count label as they were.
TEST(PocketTreeTest, UnknownKindChangesNothing) {
  PocketRig rig;
  rig.Add(1);
  THostPocketData h{};
  h.Kind = 4;
  h.GeometrySeries = 12345;
  EXPECT_EQ(rig.pockets.AddPocketToTree(h), nullptr);
  EXPECT_EQ(h.GeometrySeries, 12345u);
  EXPECT_EQ(rig.tree.TopCount(), 1);
  EXPECT_EQ(rig.countLabel.Caption(), "Найден 1 карман:");
}

// With factor 25.4 both the depth and every point are scaled; five points are joined into four
// segments, each from one point to the next, while one point, a null series or handle 0 adds or
// finds nothing.
TEST(PocketTreeTest, FloorCurvesScaleAndJoinPoints) {
  PocketRig rig;
  rig.unitsFactor = 25.4;
  THostPocketData h{};
  h.Kind = 2;
  h.Depth = 1;
  TPocketData* p = rig.pockets.AddPocketToTree(h);
  EXPECT_DOUBLE_EQ(p->Depth, 25.4);
  chart::Vector3DSeries* s = rig.pockets.SeriesOfHandle(h.GeometrySeries);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(static_cast<chart::Series*>(s), p->GeometrySeries);
  EXPECT_FALSE(s->Active());
  EXPECT_EQ(s->Tag(), 0xFFFFFF);
  const double points[] = {1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
  rig.pockets.AddFloorCurvePoints(points, 5, s);
  ASSERT_EQ(s->Count(), 4u);
  EXPECT_EQ(s->At(0), (chart::Segment3D{25.4, 0, 0, 25.4, 25.4, 0}));
  EXPECT_EQ(s->At(3).x1, 25.4);
  rig.pockets.AddFloorCurvePoints(points, 1, s);
  rig.pockets.AddFloorCurvePoints(points, 5, nullptr);
  EXPECT_EQ(s->Count(), 4u);
  EXPECT_EQ(rig.pockets.SeriesOfHandle(0), nullptr);
}

// The chart holds the path series plus one geometry series per pocket, hence three; emptying keeps
// only the path series, marks the results saved and restarts numbering at 1.
TEST(PocketTreeTest, DestroyAllPocketsEmptiesEverythingButThePathSeries) {
  PocketRig rig;
  TPocketData* p = rig.Add(1);
  rig.Add(3);
  rig.AddOperations(p, 3);
  rig.resultsSaved = false;
  rig.shownPocket = p;
  ASSERT_EQ(rig.geometryChart.SeriesCount(), 3u);
  rig.pockets.DestroyAllPockets();
  EXPECT_EQ(rig.tree.TopCount(), 0);
  EXPECT_EQ(rig.countLabel.Caption(), "");
  EXPECT_EQ(rig.shownPocket, nullptr);
  EXPECT_TRUE(rig.resultsSaved);
  ASSERT_EQ(rig.geometryChart.SeriesCount(), 1u);
  EXPECT_EQ(&rig.geometryChart.SeriesAt(0), rig.pathSeries);
  rig.Add(2);
  EXPECT_EQ(rig.tree.TopItem(0).Text(), "1: Цилиндрический карман");
  EXPECT_EQ(rig.countLabel.Caption(), "Найден 1 карман:");
}

TEST(PocketTreeTest, FreePocketOperationsClearsChildrenAndFlags) {
  PocketRig rig;
  TPocketData* p = rig.Add(1);
  rig.AddOperations(p, 2);
  p->Flags = 5;
  vcl::TreeNode* node = rig.pockets.FindPocketNode(p);
  ASSERT_EQ(node->Count(), 9);
  rig.pockets.FreePocketOperations(*node);
  EXPECT_EQ(node->Count(), 0);
  EXPECT_EQ(p->Flags, 0);
}

// During a run the host's request is refused with one log line starting "*** Ошибка: " and the
// tree is kept; once the run flag clears, the same call empties it.
TEST(PocketTreeTest, HostCannotEmptyTheTreeDuringARun) {
  PocketRig rig;
  rig.Add(1);
  rig.calculating = true;
  EXPECT_FALSE(rig.pockets.DestroyPocketsFromHost());
  EXPECT_EQ(rig.tree.TopCount(), 1);
  ASSERT_EQ(rig.logLines.size(), 1u);
  EXPECT_EQ(rig.logLines[0].rfind("*** Ошибка: ", 0), 0u);
  rig.calculating = false;
  EXPECT_TRUE(rig.pockets.DestroyPocketsFromHost());
  EXPECT_EQ(rig.tree.TopCount(), 0);
}

}  // namespace
}  // namespace wb
