// Set-up of the planner: derived values, the checks in their order with their exact
// messages, and the disc stencil.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>

#include "neural/neural_setup.h"
#include "neural/neural_texts.h"
#include "platform/text/format.h"
#include "platform/text/ui_locale.h"
#include "tests/neural/neural_test_util.h"

namespace wb {
namespace {

using test::AddPolygon;
using test::BaseInput;
using test::Rectangle;
using test::RectangleInput;

TEST(NeuralSetup, RectangleGivesTheDocumentedGrids) {
  NeuralDerived d;
  std::string error;
  ASSERT_TRUE(DeriveNeuralValues(RectangleInput(100, 60), d, error)) << error;
  EXPECT_EQ(d.Nx1, 326);
  EXPECT_EQ(d.Ny1, 201);
  EXPECT_EQ(d.Nx2, 651);
  EXPECT_EQ(d.Ny2, 401);
  EXPECT_EQ(d.levels, 3);
  EXPECT_EQ(d.r, 2);
  EXPECT_DOUBLE_EQ(d.hLevel, 23.0 / 3);
  EXPECT_DOUBLE_EQ(d.W, 104.4);
  EXPECT_EQ(d.n, 201);
  EXPECT_EQ(d.Q, 212620);  // (0x3FFFFFFF div (201 x 201 div 2)) x 4
  EXPECT_EQ(d.Lwin, 13);   // Round(201 / 16)
  EXPECT_EQ(d.Lkeep, 11);
  EXPECT_DOUBLE_EQ(d.s2, 2 * d.s1);
  EXPECT_DOUBLE_EQ(d.offX2, 2 * d.offX1);
  // The box is centred in the grid: its corners sit half the rounding away from the edges.
  EXPECT_NEAR(d.xmin * d.s1 + d.offX1, (d.Nx1 - d.W * d.s1) / 2, 1e-9);
  EXPECT_DOUBLE_EQ(d.Rw, 8.0);  // 2 / s2 is below the safety distance
}

TEST(NeuralSetup, SmallLayer2IndexIsRaisedToLayer1) {
  NeuralInput input = RectangleInput(100, 60);
  input.Layer1SizeIndex = 4;  // k1 10
  input.Layer2SizeIndex = 0;  // k2 8, raised to 10
  NeuralDerived d;
  std::string error;
  ASSERT_TRUE(DeriveNeuralValues(input, d, error)) << error;
  EXPECT_EQ(d.k2, d.k1);
  EXPECT_EQ(d.r, 1);
  EXPECT_EQ(d.Nx2, d.Nx1);
  EXPECT_EQ(d.Ny2, d.Ny1);
}

TEST(NeuralSetup, StepFactorJoinsItsThreeRanges) {
  struct Case {
    std::int32_t step;
    double kstep;
  };
  // The middle range is step / 560 + 51 / 112; it meets 0.5 at 25 and 4/7 at 65.
  for (const Case& c :
       {Case{10, 0.5}, Case{25, 0.5}, Case{26, 0.501785714285714}, Case{45, 0.535714285714286},
        Case{64, 0.569642857142857}, Case{65, 0.571428571428571}, Case{90, 0.571428571428571}}) {
    NeuralInput input = RectangleInput(100, 60);
    input.Pocket.CutStep = c.step;
    NeuralDerived d;
    std::string error;
    ASSERT_TRUE(DeriveNeuralValues(input, d, error)) << error;
    EXPECT_NEAR(d.kstep, c.kstep, 1e-15) << c.step;
  }
}

struct CheckCase {
  const char* name;
  void (*change)(NeuralInput&);
  std::string expected;
};

std::string Text(std::string_view pattern, std::initializer_list<text::FormatArg> args) {
  return text::FormatArgs(pattern, std::span(args.begin(), args.size()));
}

// Each change of the 100 x 60 rectangle fails the set-up with its message.
void ExpectEachFails(const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases) {
    NeuralInput input = RectangleInput(100, 60);
    c.change(input);
    NeuralDerived d;
    std::string error;
    EXPECT_FALSE(DeriveNeuralValues(input, d, error)) << c.name;
    EXPECT_EQ(error, c.expected) << c.name;
  }
}

TEST(NeuralSetup, ChecksFailInTheirOrderWithTheirMessages) {
  namespace t = neural_text;
  const std::vector<CheckCase> cases = {
      {"no contour", [](NeuralInput& i) { i.Contour.clear(); }, std::string(t::kNoContour)},
      {"axial depth 0", [](NeuralInput& i) { i.Pocket.CutDepth = 0; },
       Text(t::kAxialDepth, {0.0})},
      {"diameter 0 reports the axial depth first", [](NeuralInput& i) { i.Pocket.ToolD = 0; },
       Text(t::kAxialDepth, {0.0})},
      {"depth and safety not positive",
       [](NeuralInput& i) {
         i.Pocket.Depth = -5;
         i.Pocket.SafetyDistance = 2;
       },
       Text(t::kTotalDepth, {-3.0})},
      {"levels overflow",
       [](NeuralInput& i) {
         i.Pocket.Depth = 1e300;
         i.Pocket.CutDepth = 1;
       },
       std::string(t::kSizesOverflow)},
      {"layer index", [](NeuralInput& i) { i.Layer1SizeIndex = 7; }, std::string(t::kLayerIndex)},
      {"layer-1 scale not a number",
       [](NeuralInput& i) { i.Contour[1].Y2 = std::nan(""); },
       "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. "
       "Масштаб отображения кармана на первый слой клеточной нейронной сети имеет "
       "недопустимое (нулевое или отрицательное) значение NAN ячеек на мм."},
      {"a layer without interior",
       [](NeuralInput& i) {
         i.Contour.clear();
         AddPolygon(i, {{0, 0}, {1e5, 0}});  // 1 cell high; every radius above a cell
       },
       Text(t::kLayerTooThin,
            {std::int64_t(std::nearbyint(std::sqrt(65536 * (1e5 + 4.4) / 4.4))), std::int64_t(2)})},
      // The degenerate inputs are caught only where the ordered checks let them through.
      {"a thin layer whose radii are below a cell reports the layer size",
       [](NeuralInput& i) {
         i.Contour.clear();
         AddPolygon(i, {{0, 0}, {1e7, 0}});
       },
       Text(t::kLayer1TooSmall, {10.0, std::int64_t(40), std::int64_t(2048), std::int64_t(2048)})},
      {"a negative epsilon that turns the box inside out",
       [](NeuralInput& i) { i.Epsilon = -60; }, Text(t::kEpsilon, {-60.0})},
      {"a huge negative box",
       [](NeuralInput& i) {
         i.Epsilon = -1e12;
         i.Pocket.CutStep = -5;
       },
       Text(t::kCutStep, {std::int64_t(-5)})},
      {"depth and safety not positive after the diameter",
       [](NeuralInput& i) {
         i.Pocket.Depth = -5;
         i.Pocket.ToolD = -1;
         i.Pocket.CutDepth = -100;
       },
       Text(t::kToolDiameter, {-1.0})},
      {"negative diameter",
       [](NeuralInput& i) {
         i.Pocket.ToolD = -10;
         i.Pocket.CutDepth = -100;
       },
       Text(t::kToolDiameter, {-10.0})},
      {"radial step 0", [](NeuralInput& i) { i.Pocket.CutStep = 0; },
       "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. "
       "Перемещение Ae инструмента по шагу имеет недопустимое (нулевое или отрицательное) "
       "значение 0% от диаметра инструмента"},
      {"epsilon 0", [](NeuralInput& i) { i.Epsilon = 0; }, Text(t::kEpsilon, {0.0})},
      {"plunge angle 0", [](NeuralInput& i) { i.Pocket.EngagesAngle = 0; },
       "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Угол "
       "погружения при врезании инструмента имеет недопустимое значение. 0°"},
      {"plunge angle -30", [](NeuralInput& i) { i.Pocket.EngagesAngle = -30; },
       Text(t::kEngageAngle, {std::int64_t(-30)})},
      {"layer 1 too small for the tool",
       [](NeuralInput& i) {
         i.Contour.clear();
         AddPolygon(i, Rectangle(0, 0, 195.6, 195.6));  // a box of 200 x 200 mm
         i.Pocket.ToolD = 6;
         i.Pocket.CutStep = 25;
         i.Layer1SizeIndex = 0;
       },
       "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. "
       "Выбран слишком малый размер первого слоя.\nДля данного диаметра инструмента (6.00 мм) "
       "и шага перемещения (25%) следует использовать нейронную сеть с минимальным размером "
       "первого слоя 128X128 ячеек"},
      {"layer 2 too small for the step", [](NeuralInput& i) { i.Pocket.CutStep = 1; },
       Text(t::kLayer2TooSmall,
            {10.0, std::int64_t(1), std::int64_t(1024), std::int64_t(1024)})},
  };
  ExpectEachFails(cases);
}

// Tools no layer can hold: refused with a message before any size is converted or any
// stencil is built (a huge disc overflowed int and was written out of bounds; ToolD
// 20000 asked for 3.7 GB; a tiny one printed a garbage layer size).
TEST(NeuralSetup, ToolsTooLargeOrTooSmallForEveryLayer) {
  namespace t = neural_text;
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::vector<CheckCase> cases = {
      {"diameter 1e18", [](NeuralInput& i) { i.Pocket.ToolD = 1e18; },
       Text(t::kToolLargerThanLayer, {1e18})},
      {"diameter 16777217", [](NeuralInput& i) { i.Pocket.ToolD = 16777217; },
       Text(t::kToolLargerThanLayer, {16777217.0})},
      {"diameter 20000", [](NeuralInput& i) { i.Pocket.ToolD = 20000; },
       Text(t::kToolLargerThanLayer, {20000.0})},
      {"infinite diameter", [](NeuralInput& i) { i.Pocket.ToolD = inf; },
       Text(t::kToolLargerThanLayer, {inf})},
      // 70 mm is wider than the 64.4 mm of the box's shorter side.
      {"wider than the box", [](NeuralInput& i) { i.Pocket.ToolD = 70; },
       Text(t::kToolLargerThanLayer, {70.0})},
      {"diameter 1e-308", [](NeuralInput& i) { i.Pocket.ToolD = 1e-308; },
       Text(t::kToolTooSmall, {1e-308})},
      {"huge floor radius", [](NeuralInput& i) { i.Pocket.FloorRadius = 1e150; },
       Text(t::kToolTooSmall, {10.0})},
      {"huge epsilon", [](NeuralInput& i) { i.Epsilon = 1e100; }, Text(t::kToolTooSmall, {10.0})},
  };
  ExpectEachFails(cases);
  // Just narrower than the layer passes the set-up; the trace then finds it too large.
  NeuralInput input = RectangleInput(100, 60);
  input.Pocket.ToolD = 64;
  NeuralDerived d;
  std::string error;
  EXPECT_TRUE(DeriveNeuralValues(input, d, error)) << error;
  EXPECT_LE(2 * d.R1, d.n);
}

// Layers that cannot finish or fit are refused by the set-up itself, whether or not an
// address-space limit would make their allocation fail.
TEST(NeuralSetup, LayersThatCannotFinishOrFitAreRefused) {
  struct Case {
    const char* name;
    std::int32_t layer1, layer2;
    double memory;
    const char* start;  // of the message; "" passes
  };
  const Case cases[] = {
      {"4096 layer 1", 6, 4, 0,
       "Ошибка!\nРасчет невозможен: он не будет закончен за разумное время. Размер 1-го слоя "
       "клеточной нейросети 4096 Х 4096 ячеек требует около 3.5·10^13 пересчетов ячеек"},
      {"2048 layer 1, memory unknown", 5, 4, 0, ""},
      {"2048 layer 1, 1 GB", 5, 4, 1e9, ""},
      {"4096 layer 2 in 100 MB", 5, 4, 100e6,
       "Ошибка!\nРасчет невозможен: недостаточно памяти. Размер 2-го слоя клеточной нейросети "
       "4096 Х 4096 ячеек требует "},
      {"default layers in 100 MB", 2, 1, 100e6, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NeuralInput input = RectangleInput(100, 60);
    input.Layer1SizeIndex = c.layer1;
    input.Layer2SizeIndex = c.layer2;
    input.MemoryAvailable = c.memory;
    NeuralDerived d;
    std::string error;
    const bool passed = DeriveNeuralValues(input, d, error);
    EXPECT_EQ(passed, *c.start == 0) << error;
    EXPECT_TRUE(error.starts_with(c.start)) << error;
  }
}

TEST(NeuralSetup, PassingEdgesOfTheChecks) {
  for (std::int32_t angle : {1, 90, 179}) {
    NeuralInput input = RectangleInput(100, 60);
    input.Pocket.EngagesAngle = angle;
    NeuralDerived d;
    std::string error;
    EXPECT_TRUE(DeriveNeuralValues(input, d, error)) << angle << ": " << error;
  }
}

TEST(NeuralSetup, MessagesUseTheDecimalSeparatorAndMixedLettersStayLatin) {
  NeuralInput input = RectangleInput(100, 60);
  input.Pocket.CutDepth = -50;
  const text::ScopedDecimalSeparator comma(',');
  NeuralDerived d;
  std::string error;
  ASSERT_FALSE(DeriveNeuralValues(input, d, error));
  EXPECT_NE(error.find("значение -5,00 мм."), std::string::npos) << error;
  // "Ае" of the axial-depth text is Cyrillic, "Ae" of the radial-step texts Latin, the
  // sizes' "X" Latin.
  EXPECT_NE(neural_text::kAxialDepth.find("\xD0\x90\xD0\xB5"), std::string_view::npos);
  EXPECT_NE(neural_text::kCutStep.find(" Ae "), std::string_view::npos);
  EXPECT_NE(neural_text::kStepScale.find(" Ae "), std::string_view::npos);
  EXPECT_NE(neural_text::kLayer2TooSmall.find("%dX%d"), std::string_view::npos);
}

TEST(DiskMask, SizesAndCellCounts) {
  struct Case {
    double radius;
    bool roundUp;
    int size;
    int cells;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c :
       {Case{0.4, true, 3, 5}, Case{1.0, false, 3, 5}, Case{1.5, false, 5, 9},
        Case{1.5, true, 5, 13}, Case{0, false, 1, 1}, Case{-2, true, 1, 1}, Case{2.0, false, 5, 13},
        Case{1.9, false, 5, 9}, Case{std::nan(""), true, 1, 1},
        // Radii no layer can use are refused with an empty mask.
        Case{kMaxDiskRadius + 0.5, false, 0, 0}, Case{1e18, true, 0, 0}, Case{inf, false, 0, 0},
        Case{-inf, false, 1, 1}}) {
    DiskMask mask;
    EXPECT_EQ(BuildDiskMask(mask, c.roundUp, c.radius), c.size) << c.radius;
    EXPECT_EQ(mask.Size, c.size);
    EXPECT_EQ(mask.Count(), c.cells) << c.radius << (c.roundUp ? " up" : "");
  }
  // The stencil is the disc: symmetric, centre set, corners of a radius-1.5 disc clear.
  DiskMask mask;
  BuildDiskMask(mask, false, 1.5);
  EXPECT_TRUE(mask.At(2, 2));
  EXPECT_TRUE(mask.At(1, 1));
  EXPECT_FALSE(mask.At(0, 1));
  EXPECT_FALSE(mask.At(0, 0));
}

}  // namespace
}  // namespace wb
