// The chart model: series data and order, ownership, update brackets, colour grids.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/chart/arrow_series.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/chart.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/data_export.h"
#include "platform/chart/layout.h"
#include "platform/chart/shape_series.h"
#include "platform/chart/vector_series.h"
#include "platform/chart/xy_series.h"

namespace chart {
namespace {

TEST(XYSeries, KeepsAscendingXWithTiesInInsertionOrder) {
  PointSeries s;
  const double pts[][2] = {{3, 30}, {1, 10}, {2, 20}, {1, 11}, {3, 31}, {0, 0}, {1, 12}};
  for (auto& p : pts) s.Add(p[0], p[1]);
  const double wantX[] = {0, 1, 1, 1, 2, 3, 3};
  const double wantY[] = {0, 10, 11, 12, 20, 30, 31};
  ASSERT_EQ(s.Count(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(s.X(i), wantX[i]) << i;
    EXPECT_EQ(s.Y(i), wantY[i]) << i;
  }
  // Adding after a read sorts again, with the new point after its equals.
  s.Add(1, 13);
  EXPECT_EQ(s.X(4), 1);
  EXPECT_EQ(s.Y(4), 13);
}

TEST(XYSeries, LabelsFollowTheirPointsAndNaNSortsLast) {
  LineSeries s;
  s.Add(2, 0, "b");
  s.Add(std::nan(""), 0, "nan");
  s.Add(1, 0);
  s.Add(0, 0, "a");
  EXPECT_EQ(s.Label(0), "a");
  EXPECT_EQ(s.Label(1), "");
  EXPECT_EQ(s.Label(2), "b");
  EXPECT_EQ(s.Label(3), "nan");
  EXPECT_TRUE(std::isnan(s.X(3)));
}

TEST(XYSeries, FastLineKeepsInsertionOrder) {
  FastLineSeries s;
  s.Add(2, 0);
  s.Add(1, 0);
  EXPECT_EQ(s.X(0), 2);
  s.SetOrder(ValueOrder::Ascending);
  EXPECT_EQ(s.X(0), 1);
}

TEST(ArrowSeries, KeepsAscendingStartX) {
  ArrowSeries s;
  s.AddArrow(5, 0, 0, 0);
  s.AddArrow(1, 1, 2, 2);
  s.AddArrow(5, 9, 9, 9);
  s.AddArrow(1, 7, 7, 7);
  ASSERT_EQ(s.Count(), 4u);
  EXPECT_EQ(s.At(0), (Arrow{1, 1, 2, 2}));
  EXPECT_EQ(s.At(1), (Arrow{1, 7, 7, 7}));
  EXPECT_EQ(s.At(2), (Arrow{5, 0, 0, 0}));
  EXPECT_EQ(s.At(3), (Arrow{5, 9, 9, 9}));
}

TEST(Chart, OwnedSeriesLiveWithTheChartOthersDetachWhenDestroyed) {
  Chart chart;
  auto& owned = chart.AddNewSeries<LineSeries>("Owned");
  auto outside = std::make_unique<Vector3DSeries>();
  chart.AddSeries(*outside);
  EXPECT_EQ(chart.SeriesCount(), 2u);
  EXPECT_TRUE(chart.Owns(owned));
  EXPECT_FALSE(chart.Owns(*outside));
  EXPECT_EQ(outside->ParentChart(), &chart);

  // Removing keeps an owned series alive and shows it again when added back.
  chart.RemoveAllSeries();
  EXPECT_EQ(chart.SeriesCount(), 0u);
  EXPECT_EQ(owned.ParentChart(), nullptr);
  chart.AddSeries(owned);
  EXPECT_EQ(&chart.SeriesAt(0), &owned);

  chart.AddSeries(*outside);
  outside.reset();
  EXPECT_EQ(chart.SeriesCount(), 1u);
  Series* const freed[] = {&owned};
  chart.FreeSeries(freed);
  EXPECT_EQ(chart.SeriesCount(), 0u);
}

TEST(Chart, SeriesMovesBetweenChartsAndOutlivesAChartThatShowedIt) {
  auto series = std::make_unique<Vector3DSeries>();
  {
    Chart a, b;
    a.AddSeries(*series);
    b.AddSeries(*series);
    EXPECT_EQ(a.SeriesCount(), 0u);
    EXPECT_EQ(b.SeriesCount(), 1u);
  }
  EXPECT_EQ(series->ParentChart(), nullptr);
  // A series owned by one chart and shown by another leaves the second when the first goes.
  Chart shower;
  {
    Chart owner;
    auto& s = owner.AddNewSeries<PointSeries>("P");
    shower.AddSeries(s);
  }
  EXPECT_EQ(shower.SeriesCount(), 0u);
}

TEST(Chart, RemovingCustomAxesPutsSeriesBackOnTheDefaultAxes) {
  Chart chart;
  auto& bars = chart.AddNewSeries<BarSeries>("Bars");
  Axis& v = chart.AddCustomAxisCopy(chart.LeftAxis());
  Axis& h = chart.AddCustomAxis(true);
  bars.SetVertAxis(&v);
  bars.SetHorizAxis(&h);
  EXPECT_FALSE(v.Horizontal());
  EXPECT_TRUE(h.Horizontal());
  chart.RemoveCustomAxes();
  EXPECT_EQ(bars.VertAxis(), nullptr);
  EXPECT_EQ(bars.HorizAxis(), nullptr);
  EXPECT_EQ(chart.CustomAxisCount(), 0u);
}

TEST(Chart, SeriesLeavingAChartForgetsItsCustomAxes) {
  Chart a, b;
  auto outside = std::make_unique<LineSeries>();
  a.AddSeries(*outside);
  Axis& custom = a.AddCustomAxis(false);
  outside->SetVertAxis(&custom);
  b.AddSeries(*outside);
  EXPECT_EQ(outside->VertAxis(), nullptr);
  a.RemoveCustomAxes();  // nothing dangles
  // An owned series keeps its axis while it is away and back.
  auto& owned = a.AddNewSeries<LineSeries>("Owned");
  Axis& again = a.AddCustomAxis(false);
  owned.SetVertAxis(&again);
  a.RemoveSeries(owned);
  a.AddSeries(owned);
  EXPECT_EQ(owned.VertAxis(), &again);
}

TEST(Chart, SeriesOutlivingTheChartOrItsListForgetsTheCustomAxes) {
  LineSeries outside;
  {
    Chart gone;
    gone.AddSeries(outside);
    outside.SetHorizAxis(&gone.AddCustomAxis(true));
  }
  EXPECT_EQ(outside.HorizAxis(), nullptr);
  Chart chart;
  chart.AddSeries(outside);
  outside.SetVertAxis(&chart.AddCustomAxis(false));
  chart.RemoveAllSeries();
  chart.RemoveCustomAxes();
  EXPECT_EQ(outside.VertAxis(), nullptr);
  Chart other;
  other.AddSeries(outside);
  EXPECT_EQ(&VerticalAxisOf(other, outside), &other.LeftAxis());
}

// Hiding the axes (the CNC chart's axis switch) must not turn the picture round: depth
// values stay on the depth axis that was shown last.
TEST(Chart, DepthValuesStayOnTheDepthAxisShownLast) {
  Chart c;
  EXPECT_EQ(&c.DepthMappingAxis(), &c.DepthAxis());
  c.DepthTopAxis().SetInverted(true);
  c.DepthTopAxis().SetVisible(true);
  EXPECT_EQ(&c.DepthMappingAxis(), &c.DepthTopAxis());
  c.DepthTopAxis().SetVisible(false);
  EXPECT_EQ(&c.DepthMappingAxis(), &c.DepthTopAxis());
  c.DepthTopAxis().SetVisible(true);
  EXPECT_EQ(&c.DepthMappingAxis(), &c.DepthTopAxis());
  c.DepthAxis().SetVisible(true);
  EXPECT_EQ(&c.DepthMappingAxis(), &c.DepthAxis());
  c.DepthTopAxis().SetVisible(true);  // the depth axis is shown: it keeps the values
  EXPECT_EQ(&c.DepthMappingAxis(), &c.DepthAxis());
}

TEST(Chart, AxisCopyTakesSettingsNotOrientation) {
  Chart chart;
  Axis& bottom = chart.BottomAxis();
  bottom.SetInverted(true);
  bottom.SetVisible(false);
  bottom.SetLabelFormat("0.0");
  bottom.SetMinMax(-1, 5);
  Axis& copy = chart.AddCustomAxisCopy(bottom);
  EXPECT_TRUE(copy.Horizontal());
  EXPECT_TRUE(copy.IsCustom());
  EXPECT_TRUE(copy.Inverted());
  EXPECT_FALSE(copy.Visible());
  EXPECT_EQ(copy.LabelFormat(), "0.0");
  EXPECT_FALSE(copy.Automatic());
  EXPECT_EQ(copy.Maximum(), 5);
}

TEST(Chart, UpdateBracketsNotifyOnceAndListenerFiresUntilTaken) {
  Chart chart;
  int calls = 0;
  chart.SetChangeListener([&] { ++calls; });
  auto& s = chart.AddNewSeries<FastLineSeries>("F");
  chart.TakeChanges();
  calls = 0;
  const auto before = chart.Revision();
  s.BeginUpdate();
  s.BeginUpdate();
  for (int i = 0; i < 100; ++i) s.Add(i, i);
  s.EndUpdate();
  EXPECT_EQ(chart.Revision(), before);
  s.EndUpdate();
  EXPECT_EQ(chart.Revision(), before + 1);
  EXPECT_EQ(calls, 1);
  s.Add(1, 1);  // not taken yet: no second call
  EXPECT_EQ(calls, 1);
  chart.TakeChanges();
  s.Add(2, 2);
  EXPECT_EQ(calls, 2);
}

TEST(ColorGrid, DenseStorageGrowsInBothDirectionsAndKeepsValues) {
  ColorGridSeries g;
  // Filled as the spectrum fills it: window after window, bands growing at first.
  for (int x = 0; x < 5; ++x) {
    for (int z = 0; z < 3 + (x == 0 ? 0 : 2); ++z) EXPECT_TRUE(g.AddXYZ(x, x * 100 + z, z));
  }
  EXPECT_EQ(g.NumXValues(), 5);
  EXPECT_EQ(g.NumZValues(), 5);
  EXPECT_EQ(g.Count(), 25u);
  EXPECT_EQ(g.Value(0, 2), 2);
  EXPECT_TRUE(std::isnan(g.Value(0, 3)));  // never set
  EXPECT_EQ(g.Value(4, 4), 404);
  EXPECT_TRUE(std::isnan(g.Value(5, 0)));
  EXPECT_TRUE(std::isnan(g.Value(-1, 0)));
  EXPECT_FALSE(g.AddXYZ(-1, 0, 0));
  EXPECT_FALSE(g.AddXYZ(0, 0, ColorGridSeries::kMaxSide));
  EXPECT_FALSE(g.AddXYZ(std::nan(""), 0, 0));
  EXPECT_TRUE(g.AddXYZ(1.4, 7, 0.6));  // whole cells
  EXPECT_EQ(g.Value(1, 1), 7);
}

TEST(ColorGrid, ValuesReadBackExactlyWhateverTheirPrecision) {
  ColorGridSeries g;
  g.SetNumXValues(2);
  g.SetNumZValues(2);
  const double big = 4294967295.0;  // an unsigned 32-bit field value: not a float
  g.AddXYZ(0, 16777216, 0);
  EXPECT_TRUE(g.SinglePrecision());
  g.AddXYZ(1, 0.1, 1);
  EXPECT_FALSE(g.SinglePrecision());
  g.AddXYZ(0, big, 1);
  EXPECT_EQ(g.Value(0, 0), 16777216);
  EXPECT_EQ(g.Value(1, 1), 0.1);
  EXPECT_EQ(g.Value(0, 1), big);
  EXPECT_EQ(g.ValueRange().max, big);
  // Overwriting the largest value recomputes the range.
  g.AddXYZ(0, -3, 1);
  EXPECT_EQ(g.ValueRange().max, 16777216);
  EXPECT_EQ(g.ValueRange().min, -3);
}

// A grid holds at most kMaxCells cells, however its size is declared: a size read from a
// damaged file must not ask for gigabytes.
TEST(ColorGrid, DeclaredSizesStayWithinTheCellCap) {
  constexpr int kWide = ColorGridSeries::kMaxSide;
  constexpr int kCapRows = static_cast<int>(ColorGridSeries::kMaxCells / kWide);
  ColorGridSeries g;
  EXPECT_TRUE(g.SetNumXValues(kWide));
  EXPECT_FALSE(g.SetNumZValues(kCapRows + 1));
  EXPECT_EQ(g.NumZValues(), 0);
  EXPECT_EQ(g.StorageBytes(), 0u);
  EXPECT_FALSE(g.AddXYZ(0, 1, kCapRows));
  EXPECT_TRUE(g.AddXYZ(0, 1, 15));
  EXPECT_EQ(g.StorageBytes(), std::size_t{kWide} * 16 * sizeof(float));
  EXPECT_FALSE(g.SetNumZValues(kWide));
  EXPECT_EQ(g.NumZValues(), 16);
  EXPECT_TRUE(g.SetNumZValues(20));
  EXPECT_EQ(g.Value(0, 15), 1);
}

TEST(ColorGrid, DeclaredSizeIsAllocatedOnce) {
  ColorGridSeries g;
  g.SetNumXValues(300);
  g.SetNumZValues(200);
  EXPECT_EQ(g.StorageBytes(), 300u * 200u * sizeof(float));
  for (int x = 0; x < 300; ++x) {
    for (int z = 0; z < 200; ++z) g.AddXYZ(x, x + z, z);
  }
  EXPECT_EQ(g.StorageBytes(), 300u * 200u * sizeof(float));
  EXPECT_EQ(g.Value(299, 199), 498);
  g.Clear();
  EXPECT_EQ(g.Count(), 0u);
  EXPECT_EQ(g.StorageBytes(), 0u);
}

TEST(ColorGrid, PaletteSpreadsStepsOverTheValueRange) {
  ColorGridSeries g;
  g.SetPaletteSteps(4);
  g.AddXYZ(0, 10, 0);
  g.AddXYZ(1, 50, 0);
  const Palette p = g.MakePalette();
  ASSERT_EQ(p.colors.size(), 4u);
  EXPECT_EQ(p.min, 10);
  EXPECT_EQ(p.step, 10);
  EXPECT_EQ(p.IndexOf(10), 0u);
  EXPECT_EQ(p.IndexOf(19.9), 0u);
  EXPECT_EQ(p.IndexOf(20), 1u);
  EXPECT_EQ(p.IndexOf(50), 3u);  // the top end takes the last colour
  EXPECT_EQ(p.IndexOf(-1e9), 0u);
  EXPECT_EQ(p.IndexOf(std::nan("")), 0u);
  g.SetPaletteStep(5);  // a fixed step
  EXPECT_EQ(g.MakePalette().IndexOf(26), 3u);
}

TEST(ColorGrid, PaletteStylesRunFromLowToHigh) {
  const auto grey = PaletteColors(PaletteStyle::GrayScale, 3);
  EXPECT_EQ(grey.front(), colors::kBlack);
  EXPECT_EQ(grey.back(), colors::kWhite);
  const auto inv = PaletteColors(PaletteStyle::InvertedGray, 3);
  EXPECT_EQ(inv.front(), colors::kWhite);
  EXPECT_EQ(PaletteColors(PaletteStyle::Strong, 5).back(), colors::kRed);
  EXPECT_EQ(PaletteColors(PaletteStyle::Rainbow, 2).back(), colors::kRed);
  ColorGridSeries g;
  g.SetPaletteStyleIndex(4);
  EXPECT_EQ(g.GetPaletteStyle(), PaletteStyle::Rainbow);
  g.SetPaletteStyleIndex(9);
  EXPECT_EQ(g.GetPaletteStyle(), PaletteStyle::Strong);
}

// The pale palette (the spectrum's default) stays light, yet each of its 16 levels stands
// apart from the next one as clearly at the top as at the bottom.
TEST(ColorGrid, PalePaletteSeparatesEveryLevel) {
  const auto pale = PaletteColors(PaletteStyle::Pale, 16);
  for (std::size_t i = 0; i < pale.size(); ++i) {
    EXPECT_GE(std::min({pale[i].r, pale[i].g, pale[i].b}), 0x70) << i;
    if (i == 0) continue;
    const double d =
        std::hypot(pale[i].r - pale[i - 1].r, pale[i].g - pale[i - 1].g, pale[i].b - pale[i - 1].b);
    EXPECT_GE(d, 24) << "levels " << i - 1 << " and " << i;
  }
}

TEST(Shape, ClearKeepsTwoCornersAtTheOrigin) {
  ShapeSeries s;
  s.SetCorners(1, 2, 3, 4);
  s.Clear();
  EXPECT_EQ(s.Count(), 2u);
  EXPECT_EQ(s.X1(), 0);
  s.SetFillClear(true);
  EXPECT_FALSE(s.HasFill());
}

// Each block is headed by what the legend calls the series, never its component name.
TEST(DataExport, WritesEverySeriesWithDotDecimals) {
  Chart chart;
  auto& bars = chart.AddNewSeries<BarSeries>("Bars");
  bars.SetTitle("Столбцы");
  bars.Add(1.5, "Зиг");
  auto& v = chart.AddNewSeries<Vector3DSeries>("Path");
  v.AddVector(0, 0.25, 0, 1, 2, 3);
  EXPECT_EQ(ExportSeriesData(chart),
            "Столбцы\r\n0\t1.5\tЗиг\r\n\r\n\r\n0\t0.25\t0\t1\t2\t3\r\n\r\n");
  chart.OnGetLegendText = [](LegendStyle, int index, std::string& text) {
    if (index == 1) text = "Путь";
  };
  EXPECT_EQ(ExportSeriesData(chart),
            "Столбцы\r\n0\t1.5\tЗиг\r\n\r\nПуть\r\n0\t0.25\t0\t1\t2\t3\r\n\r\n");
}

}  // namespace
}  // namespace chart
