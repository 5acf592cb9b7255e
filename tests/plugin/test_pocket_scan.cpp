// The scan of the displayed part: what the workbench receives, the host objects, and the
// failure classes (end of the scan, pocket skipped, reported only, contours ended).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/plugin/part_texts.h"
#include "tests/plugin/plugin_harness.h"

namespace {

using plugintest::PluginHarness;

// Fixture shared by every scan test: each Run loads a part text into the nxopen layer, starts the
// plug-in through a fresh PluginHarness, and leaves the fake workbench it talked to in w_ so tests
// can check the pockets and calls it received alongside the harness log.
class Scan : public ::testing::Test {
 protected:
  // Loads the part and starts the plug-in once; false when the part did not load.
  void Run(const char* part, const char* name = "part.prt",
           const std::function<void()>& arrange = {}) {
    // Reset comes before arrange, so any objects or injected errors that arrange sets up survive
    // into the start; it also lets one test call Run twice.
    nxopen::Reset();
    // An empty error text means the part loaded.
    ASSERT_EQ(nxopen::LoadPartText(part, name), "");
    // arrange runs after the part exists and before the plug-in starts, so it can add host objects
    // or make chosen calls fail during the scan.
    if (arrange) arrange();
    // Each Run builds a new harness, so the log of an earlier Run is dropped with the old one.
    h_ = std::make_unique<PluginHarness>();
    h_->Start();
    // The fake workbench records every pocket record, its floor curves and the names of the calls
    // the plug-in made to it.
    w_ = h_->Fake();
    ASSERT_NE(w_, nullptr);
  }
  bool Logged(const std::string& line) const { return h_->Logged(line); }
  // True when at least one logged line starts with head.
  bool LoggedStart(const std::string& head) const { return !h_->LogStartingWith(head).empty(); }
  // True once the closing summary with the pocket count was logged; scans that end early never
  // reach it.
  bool Finished() const { return LoggedStart("Активный UG-файл содержит "); }

  std::unique_ptr<PluginHarness> h_;
  fake::Workbench* w_ = nullptr;
};

// The 60 × 40 floor minus its four rounded corners: each corner loses r² − πr²/4, so four lose (4
// − π)·r². With r = 12 that is 0.8584 · 144 ≈ 123.61, and 2400 − 123.61 ≈ 2276.39, the figure
// checked below.
constexpr double kArea = 60 * 40 - (4 - 3.14159265358979323846) * 12 * 12;

TEST_F(Scan, RectangularPocketInMillimetres) {
  Run(plugintest::kOneRectPocketMm, "one-pocket.prt");
  ASSERT_EQ(w_->pockets.size(), 1u);
  const wb::THostPocketData& p = w_->pockets[0].record;
  // Kind 1 is the rectangular pocket; the other tests see 2 for cylindrical and 3 for general.
  EXPECT_EQ(p.Kind, 1);
  EXPECT_DOUBLE_EQ(p.Depth, 20);
  EXPECT_DOUBLE_EQ(p.CornerRadius, 12);
  EXPECT_DOUBLE_EQ(p.TaperAngle, 0);
  EXPECT_NEAR(p.Area, kArea, 0.01);
  EXPECT_NEAR(p.Area, 2276.39, 0.01);
  // A rounded rectangle gives eight floor curves: four sides and four corner arcs.
  EXPECT_EQ(w_->pockets[0].curves.size(), 8u);
  for (const auto& curve : w_->pockets[0].curves) EXPECT_GE(curve.size(), 6u);

  // The host objects made for a pocket carry AUTO_ names numbered from 1, so they can be looked up
  // by name.
  EXPECT_EQ(p.OperationTag, nxopen::FindObject("AUTO_OPERATION1"));
  EXPECT_EQ(p.ToolTag, nxopen::FindObject("AUTO_MILL1"));
  EXPECT_EQ(p.GeometryTag, nxopen::FindObject("AUTO_MILL_AREA1"));
  // The cut area holds exactly the floor face, and the floor face is never among the walls.
  EXPECT_EQ(nxopen::GeometryItems(p.GeometryTag, UF_CAMGEOM_CUT_AREA),
            std::vector<tag_t>{p.FloorFaceTag});
  EXPECT_EQ(nxopen::GeometryItems(p.GeometryTag, UF_CAMGEOM_PART).size(), 1u);
  const std::vector<tag_t> walls = nxopen::GeometryItems(p.GeometryTag, UF_CAMGEOM_WALL);
  EXPECT_FALSE(walls.empty());
  EXPECT_EQ(std::count(walls.begin(), walls.end(), p.FloorFaceTag), 0);

  EXPECT_TRUE(Logged("Анализируется файл «one-pocket.prt», единицы измерения - миллиметры"));
  EXPECT_TRUE(Logged("     - длина=60.00 мм"));
  EXPECT_TRUE(Logged("     - ширина=40.00 мм"));
  EXPECT_TRUE(Logged("     - радиус в углах=12.00 мм"));
  EXPECT_TRUE(Logged("  - получен 4-й участок 1-го контура дна 1-го кармана"));
  EXPECT_TRUE(Logged("Активный UG-файл содержит 1 карманов"));
  EXPECT_TRUE(nxopen::MessageBoxes().empty());
  const std::vector<std::string>& calls = w_->calls;
  // Units code 1 stands for millimetres; the inch part sends 2.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetUnits 1"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "DestroyPockets"), calls.end());
  ASSERT_GE(calls.size(), 2u);
  // Switching to page 1 and then to form 1 must be the last two calls, after all pockets are sent.
  EXPECT_EQ(calls[calls.size() - 2], "SetActivePage 1");
  EXPECT_EQ(calls.back(), "GoToForm 1");
}

TEST_F(Scan, InchPartSendsItsUnitAndTheAreaInSquareMillimetres) {
  Run(plugintest::kOneRectPocketInch);
  ASSERT_EQ(w_->pockets.size(), 1u);
  const wb::THostPocketData& p = w_->pockets[0].record;
  // Depth stays in part units: 20 mm / 25.4 ≈ 0.7874 in, logged rounded as 0.79. The area,
  // however, still equals kArea, so it is sent in square millimetres.
  EXPECT_NEAR(p.Depth, 0.7874, 1e-4);
  EXPECT_NEAR(p.Area, kArea, 0.01);
  EXPECT_TRUE(Logged("Анализируется файл «part.prt», единицы измерения - дюймы"));
  EXPECT_TRUE(Logged("     - глубина=0.79 \""));
  EXPECT_NE(std::find(w_->calls.begin(), w_->calls.end(), "SetUnits 2"), w_->calls.end());
}

TEST_F(Scan, CylindricalAndGeneralPockets) {
  Run(plugintest::kRectCylGeneralMm);
  ASSERT_EQ(w_->pockets.size(), 3u);
  // Pockets arrive in the part's order: rectangular, cylindrical, general.
  const wb::THostPocketData& cyl = w_->pockets[1].record;
  EXPECT_EQ(cyl.Kind, 2);
  EXPECT_DOUBLE_EQ(cyl.CornerRadius, plugintest::kCylDiameter / 2);
  // The area of a circle with the pocket's radius, allowed to differ by 0.2 %.
  EXPECT_NEAR(cyl.Area, 3.14159265358979 * cyl.CornerRadius * cyl.CornerRadius, cyl.Area * 0.002);
  const wb::THostPocketData& general = w_->pockets[2].record;
  EXPECT_EQ(general.Kind, 3);
  EXPECT_EQ(general.CornerRadius, 0);  // single outline
  EXPECT_EQ(general.TaperAngle, 0);
  EXPECT_TRUE(Logged("     - граница имеет тип «SINGLE_OUTLINE»"));
  EXPECT_EQ(nxopen::ObjectName(general.OperationTag), "AUTO_OPERATION3");
  EXPECT_TRUE(Logged("Активный UG-файл содержит 3 карманов"));
}

TEST_F(Scan, PartWithoutPocketsStillShowsTheAnalysisPage) {
  Run(plugintest::kNoPocketsMm);
  EXPECT_TRUE(w_->pockets.empty());
  EXPECT_TRUE(Logged("Активный UG-файл содержит 0 карманов"));
  EXPECT_TRUE(LoggedStart("  - найден элемент «"));
  // Even with no pockets the workbench still ends on form 1.
  EXPECT_EQ(w_->calls.back(), "GoToForm 1");
}

TEST_F(Scan, NextScanDeletesOnlyObjectsNamedAuto) {
  tag_t kept = NULL_TAG;
  // The kept program is made before the plug-in starts. Its name has AUTO only after another
  // letter, and the rescan leaves it in place.
  Run(plugintest::kOneRectPocketMm, "part.prt", [&kept] {
    UF_initialize();
    ASSERT_EQ(UF_NCPROG_create("mill_planar", "PROGRAM", &kept), 0);
    ASSERT_EQ(UF_OBJ_set_name(kept, "xAUTO_KEEP"), 0);
    ASSERT_EQ(UF_NCGROUP_accept_member(nxopen::Roots().program, kept), 0);
  });
  const tag_t firstOperation = nxopen::FindObject("AUTO_OPERATION1");
  const tag_t firstTool = nxopen::FindObject("AUTO_MILL1");
  ASSERT_NE(firstOperation, NULL_TAG);
  // A second start on the same harness rescans the part: it deletes the previous AUTO objects and
  // creates new ones, numbered from 1 again.
  h_->Start();
  EXPECT_FALSE(nxopen::ObjectExists(firstOperation));
  EXPECT_FALSE(nxopen::ObjectExists(firstTool));
  EXPECT_TRUE(nxopen::ObjectExists(kept));
  EXPECT_TRUE(Logged("  - объект «xAUTO_KEEP» не будет удален"));
  EXPECT_TRUE(Logged("  - объект «AUTO_PROGRAM» удален"));
  EXPECT_TRUE(Logged("  - объект «AUTO_MILL1» удален"));
  ASSERT_EQ(w_->pockets.size(), 1u);
  EXPECT_EQ(w_->pockets[0].record.OperationTag, nxopen::FindObject("AUTO_OPERATION1"));

  // A member whose name cannot be had counts as unnamed and stays.
  const tag_t program = nxopen::FindObject("AUTO_PROGRAM");
  // The second name query of this start fails. The object it asked about is logged with an empty
  // name, and AUTO_PROGRAM survives, so the failed query was its.
  nxopen::InjectError("UF_OBJ_ask_name", 2, UF_ERR_INVALID_TAG);
  h_->Start();
  EXPECT_TRUE(nxopen::ObjectExists(program));
  EXPECT_TRUE(Logged("  - объект «» не будет удален"));
}

TEST_F(Scan, PocketWithoutFloorFaceKeepsItsNumber) {
  // A first run tells how many faces the first pocket has; then none of them answers.
  Run(plugintest::kRectCylGeneralMm);
  const std::vector<std::string> faces = h_->LogStartingWith("Карман 1 (ID: ");
  ASSERT_EQ(faces.size(), 1u);
  // The line reads "… из N"; in UTF-8 the two Cyrillic letters take two bytes each, so +5 skips
  // them and the space, and stoi reads N.
  const int count = std::stoi(faces[0].substr(faces[0].find("из ") + 5));
  Run(plugintest::kRectCylGeneralMm, "part.prt", [count] {
    // Every face query of the first pocket fails. That pocket finds no floor and is not sent, but
    // numbering and the summary still count it: the cylinder arrives first yet keeps
    // AUTO_OPERATION2, and the total stays 3.
    for (int i = 1; i <= count; ++i)
      nxopen::InjectError("UF_MODL_ask_face_data", i, UF_ERR_GEOMETRY);
  });
  ASSERT_EQ(w_->pockets.size(), 2u);
  EXPECT_EQ(w_->pockets[0].record.Kind, 2);
  EXPECT_EQ(nxopen::ObjectName(w_->pockets[0].record.OperationTag), "AUTO_OPERATION2");
  EXPECT_TRUE(Logged("Активный UG-файл содержит 3 карманов"));
}

// ---- Failure classes -------------------------------------------------------------------------

enum class Effect { kEndOfScan, kPocketSkipped, kReportedOnly, kContoursEnded };

// One failure case: how to provoke it, which class of consequence it has, and how its log line and
// message box begin.
struct ScanFailure {
  const char* name;
  std::function<void()> arrange;
  Effect effect;
  const char* logStart;  // the failure's log line begins so; null: none
  const char* boxStart;  // the box begins so
};

// Makes an arrange step that fails the nth call of the named function with the given code.
std::function<void()> Fail(const char* call, int nth, int code) {
  return [=] { nxopen::InjectError(call, nth, code); };
}

// Runs the Scan fixture once per ScanFailure value.
class ScanFailures : public Scan, public ::testing::WithParamInterface<ScanFailure> {};

TEST_P(ScanFailures, LogBoxAndWhatGoesOn) {
  const ScanFailure& c = GetParam();
  // Every case scans the three-pocket part, so the expected counts below are out of 3.
  Run(plugintest::kRectCylGeneralMm, "part.prt", c.arrange);
  if (c.logStart != nullptr) {
    EXPECT_TRUE(LoggedStart(c.logStart)) << c.logStart;
  }
  // Each failure class shows exactly one message box.
  ASSERT_EQ(nxopen::MessageBoxes().size(), 1u);
  // rfind from position 0 can only match at the start, so this is a prefix test of the box text.
  EXPECT_EQ(nxopen::MessageBoxes()[0].rfind(c.boxStart, 0), 0u) << nxopen::MessageBoxes()[0];
  switch (c.effect) {
    case Effect::kEndOfScan:
      // Ending the scan skips the summary and never switches the workbench to form 1.
      EXPECT_FALSE(Finished());
      EXPECT_NE(w_->calls.back(), "GoToForm 1");
      break;
    case Effect::kPocketSkipped:
      EXPECT_TRUE(Finished());
      // Only the failing pocket is missing; the other two are sent.
      EXPECT_EQ(w_->pockets.size(), 2u);
      break;
    case Effect::kReportedOnly:
      // The second pocket's area failed: it is 0, not the first pocket's.
      EXPECT_TRUE(Finished());
      ASSERT_EQ(w_->pockets.size(), 3u);
      EXPECT_GT(w_->pockets[0].record.Area, 0);
      EXPECT_EQ(w_->pockets[1].record.Area, 0);
      break;
    case Effect::kContoursEnded:
      EXPECT_TRUE(Finished());
      ASSERT_EQ(w_->pockets.size(), 3u);
      // The third edge of the first contour fails, so that pocket keeps only the two curves read
      // before it; the second pocket's contours are still read.
      EXPECT_EQ(w_->pockets[0].curves.size(), 2u);
      EXPECT_FALSE(w_->pockets[1].curves.empty());
      break;
  }
}

// The nth counts are per function within one start. For example, the tool refused by the root is
// the 5th accept check, and the floor that fails to extract is the 2nd pocket's. Each case's name
// becomes the test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanFailures,
    ::testing::Values(
        ScanFailure{"TypeNotOffered", [] { nxopen::WithdrawOption("mill_planar"); },
                    Effect::kEndOfScan,
                    "*** Ошибка: Данная САМ-система не поддерживает тип обработки «mill_planar»",
                    "Данная САМ-система не поддерживает тип обработки «mill_planar».*Возможно"},
        ScanFailure{"GeometrySubtypeNotOffered", [] { nxopen::WithdrawOption("MILL_AREA"); },
                    Effect::kEndOfScan,
                    "*** Ошибка: Данная САМ-система не поддерживает подтип геометрии «MILL_AREA» "
                    "для типа «mill_planar»",
                    "Данная САМ-система не поддерживает подтип геометрии «MILL_AREA».*"},
        ScanFailure{"FormatNotOffered", [] { nxopen::WithdrawOption("CLSF_STANDARD"); },
                    Effect::kEndOfScan,
                    "*** Ошибка: Данная САМ-система не поддерживает формат файлов CLFS "
                    "«CLSF_STANDARD»",
                    "Данная САМ-система не поддерживает форматов необходимый файлов CLFS"},
        ScanFailure{"FormatList", Fail("UF_CAM_opt_ask_clsf_names", 1, UF_ERR_NOT_FOUND),
                    Effect::kEndOfScan,
                    "** Ошибка: Невозможно получить список форматов файлов CLFS. ",
                    "Невозможно получить список форматов файлов CLFS*"},
        ScanFailure{"NoSetup", Fail("UF_SETUP_ask_setup", 1, UF_ERR_NO_CAM_SETUP),
                    Effect::kEndOfScan, "*** Ошибка: Не найдена активная конфигурация для UG-файла",
                    "Среда обработки не была сконфигурирована для данного UG-файла.*"},
        ScanFailure{"ProgramGroup", Fail("UF_NCPROG_create", 1, UF_ERR_INVALID_ARGUMENT),
                    Effect::kEndOfScan,
                    "*** Ошибка: Невозможно создать программную группу (тип - «mill_planar», "
                    "подтип NC-программ - «PROGRAM»). ",
                    "Невозможно создать программную группу*"},
        ScanFailure{"ProgramGroupRefused", Fail("UF_NCGROUP_can_accept_member", 1, 0),
                    Effect::kEndOfScan,
                    "*** Ошибка: Невозможно поместить программную группу «AUTO_PROGRAM» в корень "
                    "NC-программ. ",
                    "Невозможно поместить программную группу в корень NC-программ"},
        ScanFailure{"Operation", Fail("UF_OPER_create", 1, UF_ERR_INVALID_ARGUMENT),
                    Effect::kEndOfScan,
                    "*** Ошибка: Невозможно создать операцию «AUTO_OPERATION1» мех.обработки (тип "
                    "- «mill_planar», подтип обработки - «FACE_MILLING_AREA») для обработки 1-го "
                    "кармана (ID: ",
                    "Невозможно создать операцию мех.обработки*"},
        ScanFailure{"ToolRefusedByRoot", Fail("UF_NCGROUP_can_accept_member", 5, 0),
                    Effect::kEndOfScan,
                    "*** Ошибка: Невозможно поместить инструмент мех.обработки «AUTO_MILL1» в "
                    "корень инструментов. ",
                    "Невозможно поместить инструмент мех.обработки в корень инструментов"},
        ScanFailure{"Body", Fail("UF_MODL_ask_feat_body", 1, UF_ERR_GEOMETRY), Effect::kEndOfScan,
                    nullptr, "Ошибка получения ID тела, которому принадлежит карман*"},
        ScanFailure{"WallRefused", Fail("UF_CAMGEOM_append_items", 3, UF_ERR_WRONG_OBJECT_TYPE),
                    Effect::kEndOfScan, "*** Ошибка: Невозможно добавить грань (ID: ",
                    "Невозможно добавить грань кармана в геометрию стенок*"},
        ScanFailure{"SheetNotDeleted", Fail("UF_OBJ_delete_object", 1, UF_ERR_INVALID_TAG),
                    Effect::kEndOfScan, "*** Ошибка: Невозможно удалить плоское тело (ID: ",
                    "Невозможно удалить плоское тело, соответствующее дну кармана*"},
        ScanFailure{"RectParameters",
                    Fail("UF_MODL_ask_rect_pocket_parms", 1, UF_ERR_WRONG_OBJECT_TYPE),
                    Effect::kPocketSkipped,
                    "*** Ошибка: Невозможно получить параметры прямоугольного кармана. ",
                    "Ошибка получения параметров прямоугольного кармана*"},
        ScanFailure{"RectOrientation", Fail("UF_MODL_ask_feat_direction", 1, UF_ERR_GEOMETRY),
                    Effect::kPocketSkipped,
                    "** Ошибка: Невозможно получить ориентацию квадратного кармана. ",
                    "Ошибка получения ориентации квадратного кармана*"},
        ScanFailure{"CylParameters",
                    Fail("UF_MODL_ask_cyl_pocket_parms", 1, UF_ERR_WRONG_OBJECT_TYPE),
                    Effect::kPocketSkipped,
                    "*** Ошибка: Невозможно получить параметры цилиндрического кармана. ",
                    "Ошибка получения параметров цилиндрического кармана*"},
        ScanFailure{
            "GeneralParameters", Fail("UF_MODL_ask_general_pocket", 1, UF_ERR_WRONG_OBJECT_TYPE),
            Effect::kPocketSkipped, "*** Ошибка: Невозможно получить параметры фигурного кармана. ",
            "Ошибка получения параметров фигурного кармана*"},
        ScanFailure{"FloorNotExtracted", Fail("UF_MODL_extract_face", 2, UF_ERR_GEOMETRY),
                    Effect::kReportedOnly,
                    "*** Ошибка: Невозможно экспортировать плоское тело из дна 2-го кармана (ID: ",
                    "Невозможно экспортировать плоское тело из дна кармана*"},
        ScanFailure{"AreaNotComputed", Fail("UF_MODL_ask_mass_props_3d", 2, UF_ERR_NOT_A_SHEET),
                    Effect::kReportedOnly,
                    "*** Ошибка: Невозможно рассчитать площадь дна 2-го кармана (ID: ",
                    "Невозможно рассчитать площадь дна кармана*"},
        ScanFailure{"EdgePoints", Fail("UF_MODL_ask_curve_points", 3, UF_ERR_GEOMETRY),
                    Effect::kContoursEnded,
                    "*** Ошибка: Невозможно получить 3-й участок 1-го контура дна 1-го кармана",
                    "Ошибка получения точек контура дна кармана*"}),
    [](const ::testing::TestParamInfo<ScanFailure>& info) { return info.param.name; });

}  // namespace
