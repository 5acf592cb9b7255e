// The rating chart and the result titles: the two indices with their no-data value, the two
// bands of a pocket, one strategy's numbers, and every bar named after its own strategy.

#include <gtest/gtest.h>

#include <string>

#include "app/pages/rating.h"
#include "app/pages/result_texts.h"
#include "browser_rig.h"
#include "platform/chart/layout.h"
#include "platform/text/format.h"

namespace {

namespace St = wb::OperationStatus;

// Both indices are read from one strategy record that each case overwrites in place, so every case
// sets the status and the one measure it varies.
TEST(RatingIndices, AccuracyAndProductivityByStageBits) {
  BrowserRig rig;
  vcl::TreeNode& node = rig.AddPocket("Карман", 2500, 20);
  wb::TOperationData& op = BrowserRig::Op(node, 0);
  struct Accuracy {
    std::uint32_t status;
    double deflection, want;
  };
  // The expected values fit 0.5 − log10(deflection in mm): 1.0 gives 0.5 and 0.001 gives 3.5. A
  // deflection of 10, which would give −0.5, expects 0, a zero deflection expects 10, and a
  // negative deflection gives no figure.
  const Accuracy accuracy[] = {
      {3, 1.0, 0.5},
      {3, 10, 0},
      {3, 0.001, 3.5},
      {3, 0, 10},
      {3, -1, wb::kNoRating},
      {2, 0.001, wb::kNoRating},  // deflection not reached
      {0x1A, 0, wb::kNoRating},   // stage 2 reached, deflection failed
      {0x103, 1.0, 0.5},          // a lowered feed does not hide the result
  };
  for (const Accuracy& c : accuracy) {
    op.Status = c.status;
    op.MaxDeflection = c.deflection;
    EXPECT_NEAR(wb::MethodAccuracyIndex(&op), c.want, 1e-12)
        << "status " << c.status << ", deflection " << c.deflection;
  }
  struct Productivity {
    std::uint32_t status;
    double duration, want;
  };
  // The figures fit pocket volume over duration: 2500 mm² × 20 mm is 50 cm³, and 50 / 100 s = 0.5.
  // A zero or negative duration, or a status below the emulation stage, gives no figure, and
  // status 3 rates as status 2 does.
  const Productivity productivity[] = {
      {2, 100, 0.5},         {3, 100, 0.5},           {2, -1, wb::kNoRating},
      {2, 0, wb::kNoRating}, {1, 100, wb::kNoRating}, {0x41, 100, wb::kNoRating},  // tool path only
  };
  for (const Productivity& c : productivity) {
    op.Status = c.status;
    op.Duration = c.duration;
    EXPECT_NEAR(wb::MethodProductivity(&op), c.want, 1e-12)
        << "status " << c.status << ", duration " << c.duration;
  }
  // A null record is accepted and yields the no-data value.
  EXPECT_EQ(wb::MethodProductivity(nullptr), wb::kNoRating);

  // The shared value format prints the no-data value as a word, so an unrated bar never reads as a
  // zero, while a real 0 still prints as a number.
  const std::string format(wb::result_texts::kRatingValueFormat);
  EXPECT_EQ(text::FormatFloat(format, wb::kNoRating), "Нет данных");
  EXPECT_EQ(text::FormatFloat(format, 0), "0");
}

// The whole status word decides whether a strategy is rated at all; a figure also needs its
// stage in the stage bits, so what a failed or stopped stage left behind never shows as good.
TEST(RatingChart, StatusWordsThatListAStrategyAndThoseThatGiveItsFigures) {
  // Row 3 is the strategy under test, and the figures from the index functions must match the bars
  // drawn for that row, case by case.
  BrowserRig rig;
  wb::TForm1& f = rig.form;
  vcl::TreeNode& node = rig.AddPocket("Карман", 2500, 20);
  struct Case {
    const char* name;
    std::uint32_t status;
    double duration, deflection;
    bool listed, productivity, accuracy;
  };
  const Case cases[] = {
      {"tool path", 1, 100, 1.0, false, false, false},
      {"emulation", 2, 100, -1, true, true, false},
      {"deflection", 3, 100, 1.0, true, true, true},
      {"deflection, feed lowered", 0x103, 100, 1.0, true, true, true},
      {"failed path", 8, -1, -1, true, false, false},
      {"path inside the body, feed lowered", 0x141, -1, -1, true, false, false},
      {"emulation failed after its measure run", 0x11, 100, -1, true, false, false},
      {"deflection failed on one padded window", 0x1A, 100, 1.0, true, true, false},
      {"the same with the feed lowered", 0x11A, 100, 1.0, true, true, false},
      {"deflection stopped, feed lowered", 0x102, 100, 1.0, true, true, false},
      {"negative word", 0x80000003u, 100, 1.0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row is put back to tool path only before each case, a status that lists nothing.
    // Whether the pocket is listed then depends on row 3 alone, and nothing carries over from the
    // previous case.
    for (int row = 0; row < wb::kOperationCount; ++row) BrowserRig::Op(node, row).Status = 1;
    wb::TOperationData& op = BrowserRig::Op(node, 3);
    op.Status = c.status;
    op.Duration = c.duration;
    op.MaxDeflection = c.deflection;
    EXPECT_EQ(wb::MethodProductivity(&op) != wb::kNoRating, c.productivity);
    EXPECT_EQ(wb::MethodAccuracyIndex(&op) != wb::kNoRating, c.accuracy);

    wb::ShowRating(f, &node);
    // An unlisted pocket gets neither an active series nor a visible title.
    EXPECT_EQ(f.RatingSeries1->Active(), c.listed);
    EXPECT_EQ(f.RatingChart.Title().visible, c.listed);
    if (c.listed) {
      // A listed pocket draws nine bars, with the no-data value in the rows that have no figure.
      ASSERT_EQ(f.RatingSeries1->Count(), 9u);
      EXPECT_EQ(f.RatingSeries1->Value(3) != wb::kNoRating, c.productivity);
      EXPECT_EQ(f.RatingSeries2->Value(3) != wb::kNoRating, c.accuracy);
    }
    // The strategy node alone draws one bar when listed and an empty series otherwise.
    wb::ShowRating(f, &node.Item(3));
    EXPECT_EQ(f.RatingSeries1->Active(), c.listed);
    EXPECT_EQ(f.RatingSeries1->Count(), c.listed ? 1u : 0u);
  }
}

// Starting from nine tool-path-only rows, one emulated row is enough to list the pocket. Its
// productivity bar is 0.5, while its accuracy stays at no data because status 2 has no deflection
// stage.
TEST(RatingChart, PocketShowsTwoBandsOnceOneStrategyIsEmulated) {
  BrowserRig rig;
  wb::TForm1& f = rig.form;
  wb::WindowAreas& areas = rig.areas;
  vcl::TreeNode& node = rig.AddPocket("Карман");
  for (int row = 0; row < wb::kOperationCount; ++row) BrowserRig::Op(node, row).Status = 1;
  wb::ShowRating(f, &node);
  EXPECT_FALSE(f.RatingSeries1->Active()) << "tool paths alone rate nothing";
  EXPECT_FALSE(f.RatingChart.Title().visible);
  EXPECT_EQ(f.RatingChart.CustomAxisCount(), 0u);

  wb::TOperationData& op = BrowserRig::Op(node, 4);
  op.Status = 2;
  op.Duration = 100;
  wb::ShowRating(f, &node);
  ASSERT_EQ(f.RatingSeries1->Count(), 9u);
  ASSERT_EQ(f.RatingSeries2->Count(), 9u);
  EXPECT_DOUBLE_EQ(f.RatingSeries1->Value(4), 0.5);
  EXPECT_EQ(f.RatingSeries1->Value(0), wb::kNoRating);
  EXPECT_EQ(f.RatingSeries2->Value(4), wb::kNoRating);
  // In the pocket view the bars are labelled with short names, whereas a strategy node uses the
  // full name.
  EXPECT_EQ(f.RatingSeries1->Label(4), wb::OperationTable[4].ShortName);
  EXPECT_EQ(f.RatingChart.CustomAxisCount(), 4u);
  EXPECT_TRUE(f.RatingChart.Title().visible);
  ASSERT_EQ(f.RatingChart.Title().lines.size(), 1u);
  EXPECT_EQ(f.RatingChart.Title().lines[0], "Сравнение результатов фрезерования кармана (" +
                                                wb::GetMaterialName(op.Pocket) +
                                                ") различными методами");

  // Shown again: the axes are rebuilt, not added to.
  wb::ShowRating(f, &node);
  EXPECT_EQ(f.RatingChart.CustomAxisCount(), 4u);
  // The part as a whole has no rating.
  vcl::TreeNode& part = areas.Pockets.AppendPartNode("Деталь");
  // A part node switches the series off and hides the title, even though a pocket below it has a
  // figure.
  wb::ShowRating(f, &part);
  EXPECT_FALSE(f.RatingSeries1->Active());
  EXPECT_FALSE(f.RatingChart.Title().visible);
}

// Every row is emulated with durations of 50 to 130 s, so all nine productivity bars exist and
// differ in height.
TEST(RatingChart, EveryBarCarriesItsOwnStrategyName) {
  BrowserRig rig;
  wb::TForm1& f = rig.form;
  f.RatingChart.SetSize(900, 500);
  vcl::TreeNode& node = rig.AddPocket("Карман");
  for (int row = 0; row < wb::kOperationCount; ++row) {
    BrowserRig::Op(node, row).Status = 2;
    BrowserRig::Op(node, row).Duration = 50.0 + 10 * row;  // bars of different heights
  }
  wb::ShowRating(f, &node);
  // The label-to-bar check is run with the bottom axis inverted, and the assertion stops the test
  // if ShowRating did not set that.
  ASSERT_TRUE(f.RatingChart.BottomAxis().Inverted());
  const chart::ChartLayout layout = chart::ComputeLayout(f.RatingChart);
  for (chart::BarSeries* bars : {f.RatingSeries1, f.RatingSeries2}) {
    const chart::AxisLayout* axis = layout.Find(*bars->HorizAxis());
    ASSERT_NE(axis, nullptr);
    ASSERT_EQ(axis->labels.size(), bars->Count());
    for (const chart::AxisLabel& label : axis->labels) {
      // under stays −1 when no bar's span covers the label's pixel. Where spans overlap, the last
      // covering bar wins.
      int under = -1;
      for (std::size_t i = 0; i < bars->Count(); ++i) {
        const chart::BarPlace place = chart::PlaceBar(layout, f.RatingChart, *bars, i);
        // A bar's span includes both edges, so a label on the edge shared by two bars is compared
        // with the later one.
        if (label.pixel >= place.left && label.pixel <= place.left + place.width) {
          under = static_cast<int>(i);
        }
      }
      ASSERT_GE(under, 0) << label.text;
      EXPECT_EQ(label.text, bars->Label(static_cast<std::size_t>(under)));
    }
  }
}

// With status 1 row 7 lists nothing. After a 0.01 mm deflection the accuracy is 0.5 − log10(0.01)
// = 2.5.
TEST(RatingChart, StrategyShowsItsTwoNumbersAndLegendTexts) {
  BrowserRig rig;
  wb::TForm1& f = rig.form;
  vcl::TreeNode& node = rig.AddPocket("Карман");
  vcl::TreeNode& strategy = node.Item(7);
  wb::TOperationData& op = BrowserRig::Op(node, 7);
  op.Status = 1;
  wb::ShowRating(f, &strategy);
  EXPECT_FALSE(f.RatingSeries1->Active());

  op.Status = 3;
  op.Duration = 100;
  op.MaxDeflection = 0.01;
  wb::ShowRating(f, &strategy);
  ASSERT_EQ(f.RatingSeries1->Count(), 1u);
  // The single bar carries the full strategy name on the productivity series only, and the
  // accuracy series' label stays empty.
  EXPECT_EQ(f.RatingSeries1->Label(0), wb::OperationTable[7].Name);
  EXPECT_TRUE(f.RatingSeries2->Label(0).empty());
  EXPECT_DOUBLE_EQ(f.RatingSeries2->Value(0), 2.5);
  EXPECT_TRUE(f.RatingSeries1->Marks().visible);
  EXPECT_EQ(f.RatingSeries1->Marks().valueFormat, wb::result_texts::kRatingValueFormat);
  EXPECT_EQ(f.RatingChart.Title().lines.at(0), "Результаты фрезерования кармана (" +
                                                   wb::GetMaterialName(op.Pocket) + ") методом «" +
                                                   std::string(wb::OperationTable[7].Name) + "»");

  // Legend text is chosen from the series name passed in, and a name with no legend entry, the
  // force series here, comes back as the unknown text.
  const std::pair<const char*, const char*> legends[] = {
      {"RatingSeries1", "Производительность, см3/c"},
      {"RatingSeries2", "Коэффициент точности, 0.5-Log10(мм)"},
      {"ForceSeries", "Неизвестно"},
  };
  for (const auto& [name, want] : legends) {
    std::string text = name;
    f.RatingChart.OnGetLegendText(chart::LegendStyle::Series, 0, text);
    EXPECT_EQ(text, want);
  }
  // The productivity legend ends in a Latin c.
  EXPECT_EQ(std::string(wb::result_texts::kProductivityLegend).back(), 'c');
}

// Productivity in the force title is printed with four decimals: for this 2500 by 20 pocket, 50
// cm³ / 200 s gives 0.2500.
TEST(ResultTitles, ForceAndSpectrumTitlesNameTheStrategyAndMaterial) {
  BrowserRig rig;
  wb::TForm1& f = rig.form;
  vcl::TreeNode& node = rig.AddPocket("Карман", 2500, 20);
  wb::TOperationData& op = BrowserRig::Op(node, 1);
  const std::string name(wb::OperationTable[1].Name);
  const std::string material = wb::GetMaterialName(op.Pocket);

  op.Duration = -1;  // never emulated: productivity 0, no status test
  wb::UpdateForceChartTitle(f, op);
  EXPECT_EQ(f.ForceChart.Title().lines,
            std::vector<std::string>{"Сила резания («" + name + "», " + material +
                                     "), ср. производительность: 0.0000 см3/с"});
  op.Duration = 200;
  wb::UpdateForceChartTitle(f, op);
  EXPECT_NE(f.ForceChart.Title().lines.at(0).find(": 0.2500 см3/с"), std::string::npos);

  // The maximum deflection in the spectrum title matches the larger Y value of the two points
  // added, 0.0125, printed with six decimals.
  f.FreqSeries->AddXYZ(0, 0.002, 0);
  f.FreqSeries->AddXYZ(1, 0.0125, 0);
  wb::UpdateFreqChartTitle(f, op);
  ASSERT_EQ(f.FreqChart.Title().lines.size(), 2u);
  EXPECT_EQ(f.FreqChart.Title().lines[0],
            "Динамика изменения спектра силы резания и упругих деформаций инструмента");
  EXPECT_EQ(f.FreqChart.Title().lines[1],
            "(«" + name + "», " + material + ", макс. прогиб: 0.012500 мм)");
  EXPECT_TRUE(f.FreqChart.Title().visible);
}

}  // namespace
