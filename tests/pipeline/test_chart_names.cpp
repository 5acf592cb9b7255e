// No chart of the window shows a component name (a series' or a chart's Name()) as a text
// the user reads: in its title, an axis title, a legend entry (shown now or once the user
// turns the legend on in the chart editor) or the editor's list of series. Walked with the
// window empty, at every pump of a run, and on every node of the shipped example file.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/plots/chart_schemes.h"
#include "pipeline_rig.h"
#include "platform/chart/chart_properties.h"
#include "platform/chart/layout.h"

namespace wb::testing {
namespace {

// "chart: where: text" for every text of the window's charts that holds a component name.
std::vector<std::string> NamesShown(TForm1& form) {
  std::vector<std::string> found;
  for (ChartHost* host : form.ChartHosts()) {
    chart::Chart& c = host->chart;
    std::vector<std::string> names{c.Name()};
    for (const chart::Series* s : c.SeriesList()) {
      if (!s->Name().empty()) names.push_back(s->Name());
    }
    auto check = [&](const std::string& where, const std::string& text) {
      for (const std::string& name : names) {
        if (text.find(name) != std::string::npos)
          found.push_back(c.Name() + ": " + where + ": " + text);
      }
    };
    for (const std::string& line : c.Title().lines) check("title", line);
    for (const chart::Axis* a : c.Axes()) check("axis title", a->Title().caption);
    for (const std::string& line : c.GetLegend().titleLines) check("legend title", line);
    const bool shown = c.GetLegend().visible;
    c.GetLegend().visible = true;
    const chart::ChartLayout layout =
        chart::ComputeLayout(c, 640, 400, chart::EstimatingTextMeasurer());
    c.GetLegend().visible = shown;
    for (const chart::LegendItem& item : layout.legendItems) check("legend", item.text);
    for (const chart::SeriesProperties& s : chart::ReadChartProperties(c).series) {
      check("editor", s.text);
    }
  }
  return found;
}

struct Window : PipelineRig {
  Window() {
    for (ChartHost* host : form.ChartHosts()) form.StyleChart(host->chart);
    browser.HookEvents();  // the charts' legend-text events, as the window has them
  }
  // Looks at the charts at every pump from now on, as the user sees them between steps.
  void WatchEveryPump() {
    ui.ScheduleEvent([this] {
      ++looks;
      for (std::string& s : NamesShown(form)) seen.insert(std::move(s));
      WatchEveryPump();
    });
  }
  int looks = 0;
  std::set<std::string> seen;  // each text once, however many pumps showed it
};

TEST(ChartNames, EmptyWindow) {
  Window w;
  EXPECT_EQ(NamesShown(w.form), std::vector<std::string>{});
}

// A full calculation with the path, emulation and spectrum shown live: the spectrogram
// starts empty at each deflection stage.
TEST(ChartNames, DuringARun) {
  Window w;
  w.Visualise(true);
  w.CheckStrategies(false, false);
  w.form.ZigCheck.SetChecked(true);
  w.form.OffsetInCheck.SetChecked(true);
  TPocketData* pocket = w.AddPocket("pocket");
  w.WatchEveryPump();
  w.Start(w.PocketNode(pocket));
  EXPECT_EQ(w.Op(pocket, 0).Status & 7u, 3u);
  EXPECT_GT(w.looks, 0);
  EXPECT_EQ(w.seen, std::set<std::string>{});
  EXPECT_EQ(NamesShown(w.form), std::vector<std::string>{});
}

// The shipped example loaded, and every node of its tree shown.
TEST(ChartNames, AfterLoadingTheExampleOnEveryNode) {
  Window w;
  w.areas.ResultsFile.LoadResultsFile(std::string(WB_TEST_DATA_DIR) +
                                      "/../../examples/three-pockets.syp");
  ASSERT_TRUE(w.ui.Boxes().empty());
  EXPECT_EQ(NamesShown(w.form), std::vector<std::string>{});
  int nodes = 0;
  for (vcl::TreeNode* top = w.form.PocketTreeView.FirstNode(); top; top = top->NextSibling()) {
    std::vector<vcl::TreeNode*> list{top};
    for (int i = 0; i < top->Count(); ++i) list.push_back(&top->Item(i));
    for (vcl::TreeNode* node : list) {
      ++nodes;
      w.form.PocketTreeView.SetSelected(node);
      w.form.PocketTreeView.OnClick(w.form.PocketTreeView);
      EXPECT_EQ(NamesShown(w.form), std::vector<std::string>{}) << node->Text();
    }
  }
  EXPECT_GT(nodes, 3);
}

}  // namespace
}  // namespace wb::testing
