// The change-tracking colours of the Parameters page's lists as the user sees them: read from a
// grabbed picture of the real widgets, offscreen. With WB_SCREENSHOT_DIR set, the window with a
// material waiting for Apply is saved there to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "app/qt/window_view.h"
#include "platform/qtview/qt_palette.h"
#include "tests/chart/qt/qt_app.h"
#include "tests/window/window_rig.h"

namespace {

namespace fs = std::filesystem;

// The colour on a list's face (the colour most of its pixels have; the text takes the rest),
// as the screen shows it.
QColor FaceColour(QComboBox& combo) {
  QApplication::processEvents();
  const QImage image = combo.grab().toImage();
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  const QRect face = combo.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                   QStyle::SC_ComboBoxEditField, &combo);
  std::map<QRgb, int> counts;
  for (int y = face.top(); y <= face.bottom(); ++y) {
    for (int x = face.left(); x <= face.right(); ++x) ++counts[image.pixel(x, y)];
  }
  const auto most =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == counts.end() ? QColor() : QColor(most->first);
}

class ParametersLook : public ::testing::Test {
 protected:
  void SetUp() override {
    qtview::UseFusionStyle(*qApp);
    rig = std::make_unique<WindowRig>(false);
    wb::TForm1& f = rig->form;
    f.UnitsFactor = 1.0;
    f.FormCreate(f);
    // The recommendations the material gives are the user's own: a new material asks nothing.
    for (vcl::RadioButton* manual :
         {&f.CutSpeedRecommendationManualRadio, &f.CutDepthRecommendationManualRadio,
          &f.CutStepRecommendationManualRadio}) {
      manual->SetChecked(true);
    }
    wb::THostPocketData h{};
    h.Kind = 1;
    h.Area = 2500;
    h.Depth = 20;
    h.CornerRadius = 15;
    pocket = rig->areas.Pockets.AddPocketToTree(h);
    view = std::make_unique<wb::WindowView>(f);
    view->Window()->show();
    f.PageControl1.SetActivePage(&f.AnalysisPage);
    f.PageControl2.SetActivePage(&f.ParametersPage);
    f.PageControl2Change(nullptr);
    QApplication::processEvents();
  }
  void TearDown() override {
    view.reset();
    rig->areas.FormDestroy();
  }

  // The pocket on show with results of the given kinds (its flags).
  void ShowPocketWithResults(int flags) {
    pocket->Flags = flags;
    rig->areas.Parameters.ShowPocketParameters(pocket);
  }
  QComboBox& Widget(const vcl::ComboBox& combo) const {
    auto* w = qobject_cast<QComboBox*>(view->View().WidgetOf(combo));
    EXPECT_NE(w, nullptr) << combo.Name();
    return *w;
  }

  std::unique_ptr<WindowRig> rig;
  std::unique_ptr<wb::WindowView> view;
  wb::TPocketData* pocket = nullptr;
};

TEST_F(ParametersLook, ListWaitingForApplyShowsYellow) {
  wb::TForm1& f = rig->form;
  const QColor yellow(255, 255, 0);
  const QColor window = QApplication::palette().color(QPalette::Active, QPalette::Base);
  const struct Case {
    const char* what;
    int flags;  // the results the pocket has
    vcl::ComboBox& list;
  } cases[] = {
      {"material of a pocket with an emulation", 4, f.MaterialCombo},
      {"engage of a pocket with tool paths", 1, f.EngagesTypeCombo},
      {"fillets of a pocket with tool paths", 1, f.FilletsTypeCombo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowPocketWithResults(c.flags);
    QComboBox& w = Widget(c.list);
    EXPECT_FALSE(f.ApplyParametersKey.Enabled());
    const int before = c.list.ItemIndex();
    c.list.UserSelect(before == 0 ? 1 : 0);
    ASSERT_TRUE(f.ApplyParametersKey.Enabled());
    EXPECT_EQ(FaceColour(w).name(), yellow.name());

    if (&c.list == &f.MaterialCombo) {
      if (const char* dir = std::getenv("WB_SCREENSHOT_DIR")) {
        QApplication::processEvents();
        const fs::path file = fs::path(dir) / "parameters_material_conflict.png";
        EXPECT_TRUE(view->Window()->grab().save(QString::fromStdString(file.string())));
      }
    }
    // Back to the pocket's own value: no conflict, the plain colour again.
    c.list.UserSelect(before);
    EXPECT_FALSE(f.ApplyParametersKey.Enabled());
    if (&c.list == &f.MaterialCombo) {
      EXPECT_EQ(FaceColour(w).name(), window.name());
    }
    EXPECT_NE(FaceColour(w).name(), yellow.name());
  }
}

TEST_F(ParametersLook, AutomaticRecommendationListsShowTheButtonFace) {
  wb::TForm1& f = rig->form;
  const QColor buttonFace = QApplication::palette().color(QPalette::Active, QPalette::Button);
  const QColor window = QApplication::palette().color(QPalette::Active, QPalette::Base);
  ShowPocketWithResults(0);
  const struct Case {
    const char* what;
    vcl::ComboBox& list;
    vcl::RadioButton& automatic;
    vcl::RadioButton& manual;
  } cases[] = {
      {"engage recommendation", f.EngagesTypeRecommendationCombo, f.EngagesRecommendationAutoRadio,
       f.EngagesRecommendationManualRadio},
      {"fillets recommendation", f.FilletsTypeRecommendationCombo, f.FilletsRecommendationAutoRadio,
       f.FilletsRecommendationManualRadio},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.manual.SetChecked(true);
    EXPECT_EQ(FaceColour(Widget(c.list)).name(), window.name());
    c.automatic.SetChecked(true);
    ASSERT_EQ(c.list.Color(), vcl::clBtnFace);
    EXPECT_EQ(FaceColour(Widget(c.list)).name(), buttonFace.name());
  }
}

}  // namespace
