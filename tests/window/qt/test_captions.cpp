// Every text of the real window at its design size (800 × 576, the example file loaded, every
// node of the pocket tree and every calculation detail shown once) fits the room its control
// gives it. A text that does not fit fails the test with the control's name; the few the
// window's sizes cannot hold stand in a list of known cases, each named. Screenshots of the
// Parameters and Setup pages go to window_captions/ beside the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QPushButton>
#include <filesystem>
#include <iostream>
#include <map>

#include "app/qt/qt_shell.h"
#include "app/workbench.h"
#include "platform/qtview/qt_locale.h"
#include "platform/qtview/qt_palette.h"
#include "tests/chart/qt/qt_app.h"
#include "tests/window/qt/caption_fit.h"

namespace {

namespace fs = std::filesystem;

// Texts the design sizes cannot hold even with the face the sizes were made for: the control,
// and the text or the beginning of the texts it shows.
struct KnownCut {
  enum Match { kWhole, kStart, kEnd };
  const char* widget;
  const char* text;
  Match match;
};
const KnownCut kKnownCuts[] = {
    // The bottom row of the analysis page holds eight keys, the detail box and the label in
    // 800 pixels: the detail box (170) and the Start key (130) show the short captions whole,
    // the long ones of a pocket or a strategy ("Пересчитать силы резания кармана") are cut.
    {"StartCalcPocketKey", "Пересчитать ", KnownCut::kStart},
    {"StartCalcPocketKey", "Рассчитать ", KnownCut::kStart},
    {"CalcDetailCombo", "Пересчитать ", KnownCut::kStart},
    {"CalcDetailCombo", "Рассчитать ", KnownCut::kStart},
    {"CalcDetailCombo", "пересчитать ", KnownCut::kStart},
    // The file keys carry pictures, and the memory label has the rest of the row up to the
    // Reload key: some 176 pixels of the nearly 300 its text needs in the design face.
    {"MemLabel", "Используется ", KnownCut::kStart},
    // The tree's 190-pixel panel, less its scroll bar, the indentation, the picture and the
    // text margins, leaves 106 pixels for a strategy's name and 126 for a pocket's: too little
    // for the two longest strategy names and for "N: Прямоугольный карман".
    {"PocketTreeView item", "Нейроспираль с лин. шагом", KnownCut::kWhole},
    {"PocketTreeView item", "Нейроспираль с нел. шагом", KnownCut::kWhole},
    {"PocketTreeView item", ": Прямоугольный карман", KnownCut::kEnd},
    // The bold design face is wider than the face these controls were first laid out for: the
    // texts below need a few pixels more than their controls give (needed and given in the
    // test's output). The tab row of the analysis charts shows its scroll arrows.
    {"PageControl2 tabs", "Геометрия | ", KnownCut::kStart},
    {"PocketTreeView item", "Смещение наружу", KnownCut::kWhole},
    {"CutForcePersentForecastLabel", "% от оптимальн.", KnownCut::kWhole},
    {"EmulationArraySizeCaption", "Размер массива эмуляции:", KnownCut::kWhole},
    {"FilletsTypeCombo", "Нет скруглений", KnownCut::kWhole},
    {"FilletsTypeRecommendationCombo", "Нет скруглений", KnownCut::kWhole},
    {"MaxFreqCaption", "Максимальная частота:", KnownCut::kWhole},
    {"SpectrDiscrLabel", "осчетов", KnownCut::kWhole},
    {"SynapLayer1SizeCaption", "Размер 1-го слоя клеточной нейросети:", KnownCut::kWhole},
    {"SynapLayer2SizeCaption", "Размер 2-го слоя клеточной нейросети:", KnownCut::kWhole},
    {"SynapSpiral2Check", "Нейроспираль c нелинейным шагом", KnownCut::kWhole},
    {"SynapSpiralVisualizationCheck", "Построение нейроспирали", KnownCut::kWhole},
    {"ToolMaterialLimitStressCaption", "Предел прочности:", KnownCut::kWhole},
    {"ToolTauForecastCaption", "Напряжение кручения:", KnownCut::kWhole},
};

bool Known(const captionfit::Cut& cut) {
  for (const KnownCut& k : kKnownCuts) {
    if (cut.widget != k.widget) continue;
    const std::string_view text = k.text;
    const bool match =
        k.match == KnownCut::kWhole ? cut.text == text
        : k.match == KnownCut::kStart
            ? cut.text.rfind(text, 0) == 0
            : cut.text.size() >= text.size() &&
                  cut.text.compare(cut.text.size() - text.size(), text.size(), text) == 0;
    if (match) return true;
  }
  return false;
}

class Captions : public ::testing::Test {
 protected:
  void SetUp() override {
    qtview::UseFusionStyle(*qApp);
    out = fs::current_path() / "window_captions";
    fs::remove_all(out);
    fs::create_directories(out);
    bench.ShowForm(nullptr, (out / "captions_test").string(),
                   (fs::path(WB_EXAMPLES_DIR) / "three-pockets.syp").string());
    QApplication::processEvents();
  }
  void TearDown() override { bench.Unload(false); }

  wb::TForm1& Form() const { return *bench.Form1(); }
  QWidget& Window() const { return *shell.Window(); }

  // The texts that do not fit now, by control and text.
  void Collect() {
    QApplication::processEvents();
    for (const captionfit::Cut& cut : captionfit::CutTexts(Window())) {
      cuts.emplace(cut.widget + " «" + cut.text + "»", cut);
    }
  }
  void Shoot(const std::string& name) {
    QApplication::processEvents();
    const fs::path file = out / (name + ".png");
    EXPECT_TRUE(Window().grab().save(QString::fromStdString(file.string()))) << file;
  }

  fs::path out;
  wb::QtWindowShell shell;
  wb::PocketPort pockets;
  wb::Workbench bench{shell, pockets};
  std::map<std::string, captionfit::Cut> cuts;
};

TEST_F(Captions, EveryTextFitsItsControlAtTheDesignSize) {
  wb::TForm1& f = Form();
  ASSERT_EQ(Window().size(), QSize(800, 576));
  const QFontInfo face(Window().font());
  std::cout << "Window face: " << face.family().toStdString() << ", " << face.pixelSize()
            << " px\n";
  // The keys that the window draws with pictures in place of captions, their hints kept.
  for (const vcl::Button* key : {&f.SaveKey, &f.LoadKey, &f.CNCExportKey}) {
    auto* button = Window().findChild<QPushButton*>(QString::fromStdString(key->Name()));
    ASSERT_NE(button, nullptr) << key->Name();
    EXPECT_TRUE(button->text().isEmpty()) << key->Name();
    EXPECT_FALSE(button->icon().isNull()) << key->Name();
    EXPECT_EQ(button->toolTip().toStdString(), key->Hint());
    EXPECT_FALSE(key->Hint().empty());
  }
  ASSERT_GT(f.PocketTreeView.Count(), 3);
  for (vcl::TreeNode* node : f.PocketTreeView.AllNodes()) node->SetExpanded(true);
  Collect();

  // The Start key's caption follows the node and the detail of the calculation.
  for (int detail = 0; detail < f.CalcDetailCombo.Count(); ++detail) {
    f.CalcDetailCombo.SetItemIndex(detail);  // a choice by the user would start a run
    for (vcl::TreeNode* node : f.PocketTreeView.AllNodes()) {
      f.PocketTreeView.UserSelect(node);
      f.PocketTreeView.OnClick(f.PocketTreeView);
      Collect();
    }
  }
  f.CalcDetailCombo.SetItemIndex(0);
  f.PocketTreeView.UserSelect(&f.PocketTreeView.TopItem(0));
  f.PocketTreeView.OnClick(f.PocketTreeView);

  // Every page once on show (the units of the Parameters page follow the shown pocket).
  for (vcl::TabSheet* page : f.PageControl1.Pages()) {
    f.PageControl1.SetActivePage(page);
    Collect();
  }
  f.PageControl1.SetActivePage(&f.AnalysisPage);
  for (vcl::TabSheet* page : f.PageControl2.Pages()) {
    f.PageControl2.SetActivePage(page);
    f.PageControl2Change(nullptr);
    Collect();
  }
  // A neural strategy's network charts as the result browser shows them.
  for (vcl::TreeNode* node : f.PocketTreeView.AllNodes()) {
    if (node->Level() != 1 || node->Text().rfind("Нейроспираль", 0) != 0) continue;
    f.PocketTreeView.UserSelect(node);
    f.PocketTreeView.OnClick(f.PocketTreeView);
    f.PageControl2.SetActivePage(&f.SynapPage);
    for (vcl::TabSheet* page : f.PageControl3.Pages()) {
      f.PageControl3.SetActivePage(page);
      f.PageControl3Change(&f.PageControl3);
      Collect();
      Shoot("Network_" + page->Name());
    }
    break;
  }
  f.PageControl2.SetActivePage(&f.ParametersPage);
  f.PageControl2Change(nullptr);
  Shoot("ParametersPage");
  f.PageControl1.SetActivePage(&f.SetupPage);
  Shoot("SetupPage");
  std::cout << "Screenshots: " << out << "\n";

  std::vector<std::string> unexpected;
  for (const auto& [key, cut] : cuts) {
    if (Known(cut)) {
      std::cout << "Known: " << cut.Describe() << "\n";
      continue;
    }
    unexpected.push_back(cut.Describe());
  }
  for (const std::string& line : unexpected) ADD_FAILURE() << line;
}

}  // namespace
