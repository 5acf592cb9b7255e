// The part-file reader of the stand-in host: good files give the pockets as written, bad ones a
// message with the line that is wrong and no displayed part.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "nxopen/standin.h"
#include "tests/bad_inputs.h"
#include "tests/scratch_dir.h"

namespace {

using nxopen::PocketKind;
using testing::HasSubstr;

// Folder of the part files these tests load; the trailing slash lets a bare file name be appended.
const std::string kData = WB_TEST_DATA_DIR "/nxopen/";

class PartFileTest : public testing::Test {
 protected:
  // Each test starts from an empty host, so no part or pocket carries over between tests.
  void SetUp() override { nxopen::Reset(); }
};

TEST_F(PartFileTest, MillimetrePartGivesItsPocketsInOrder) {
  ASSERT_EQ(nxopen::LoadPartFile(kData + "pockets_mm.part"), "");
  const auto pockets = nxopen::Pockets();
  ASSERT_EQ(pockets.size(), 3u);  // the hole between them is no pocket
  EXPECT_EQ(pockets[0].kind, PocketKind::Rectangular);
  EXPECT_DOUBLE_EQ(pockets[0].length, 60);
  EXPECT_DOUBLE_EQ(pockets[0].width, 40);
  EXPECT_DOUBLE_EQ(pockets[0].depth, 20);
  EXPECT_DOUBLE_EQ(pockets[0].cornerRadius, 12);
  EXPECT_EQ(pockets[1].kind, PocketKind::Cylindrical);
  EXPECT_DOUBLE_EQ(pockets[1].origin[1], 50);
  EXPECT_DOUBLE_EQ(pockets[1].taperDegrees, 2);
  EXPECT_EQ(pockets[2].kind, PocketKind::General);
  EXPECT_EQ(pockets[2].outline.size(), 4u);

  ASSERT_EQ(UF_initialize(), 0);
  const tag_t part = UF_PART_ask_display_part();
  char name[UF_PART_NAME_LEN + 1];
  ASSERT_EQ(UF_PART_ask_part_name(part, name), 0);
  // The part name is the file name without its extension.
  EXPECT_STREQ(name, "pockets_mm");
  int units = 0;
  ASSERT_EQ(UF_PART_ask_units(part, &units), 0);
  EXPECT_EQ(units, UF_PART_UNITS_MM);
}

TEST_F(PartFileTest, InchPartIsGivenInMillimetresToTheChecks) {
  ASSERT_EQ(nxopen::LoadPartFile(kData + "pockets_inch.part"), "");
  const auto pockets = nxopen::Pockets();
  ASSERT_EQ(pockets.size(), 1u);
  // Sizes written in inches reach the pocket list converted to millimetres: origin y of 2 inch
  // becomes 50.8, while the part itself still reports inch units.
  EXPECT_NEAR(pockets[0].length, 60, 1e-9);
  EXPECT_NEAR(pockets[0].depth, 20, 1e-9);
  EXPECT_NEAR(pockets[0].origin[1], 50.8, 1e-9);
  ASSERT_EQ(UF_initialize(), 0);
  int units = 0;
  ASSERT_EQ(UF_PART_ask_units(UF_PART_ask_display_part(), &units), 0);
  EXPECT_EQ(units, UF_PART_UNITS_INCH);
}

TEST_F(PartFileTest, PocketFrameIsMadeSquare) {
  ASSERT_EQ(nxopen::LoadPartText("feature RECT_POCKET\n length 6\n width 4\n depth 1\n"
                                 " axis 0 0 2\n xaxis 1 1 0.5\n"
                                 "feature CYL_POCKET\n diameter 6\n depth 1\n axis -3 0 0\n",
                                 "frames"),
            "");
  const auto pockets = nxopen::Pockets();
  // The axis (0, 0, 2) is scaled to unit length.
  EXPECT_THAT(pockets[0].axis, testing::ElementsAre(0, 0, 1));
  EXPECT_THAT(pockets[0].xAxis,
              testing::Pointwise(testing::DoubleNear(1e-15), {M_SQRT1_2, M_SQRT1_2, 0.0}));
  EXPECT_THAT(pockets[1].axis, testing::ElementsAre(-1, 0, 0));
  // With no x axis given, (0, 1, 0) is chosen for an axis along −x.
  EXPECT_THAT(pockets[1].xAxis, testing::ElementsAre(0, 1, 0));
}

TEST_F(PartFileTest, SessionSetupAndLeftoverObjectsComeFromTheFile) {
  // Switching CAM and setup off in the file makes the session report uninitialised and the setup
  // query give NULL_TAG without failing.
  ASSERT_EQ(nxopen::LoadPartText("cam off\nsetup off\n", "bare"), "");
  ASSERT_EQ(UF_initialize(), 0);
  bool session = true;
  ASSERT_EQ(UF_CAM_is_session_initialized(&session), 0);
  EXPECT_FALSE(session);
  tag_t setup = 1;
  ASSERT_EQ(UF_SETUP_ask_setup(&setup), 0);
  EXPECT_EQ(setup, NULL_TAG);

  ASSERT_EQ(
      nxopen::LoadPartText("existing program AUTO_PROGRAM\nexisting tool XAUTO_MILL1\n", "old"),
      "");
  const auto roots = nxopen::Roots();
  // Existing objects written in the file are placed under the matching root groups with their
  // names.
  EXPECT_EQ(nxopen::GroupMembers(roots.program),
            std::vector<tag_t>{nxopen::FindObject("AUTO_PROGRAM")});
  EXPECT_EQ(nxopen::ObjectName(nxopen::GroupMembers(roots.machineTool).at(0)), "XAUTO_MILL1");
}

// An outline up to the limit is taken; one point more is refused on its own line.
TEST_F(PartFileTest, OutlinePointsAreBounded) {
  auto outline = [](std::size_t points) {
    std::string text = "feature GENERAL_POCKET\ndepth 5\n";
    for (std::size_t i = 0; i < points; ++i) {
      // Points are spread evenly around a circle of radius 100 centred on the origin.
      const double a = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(points);
      text += "point " + std::to_string(100 * std::cos(a)) + " " +
              std::to_string(100 * std::sin(a)) + "\n";
    }
    return text;
  };
  ASSERT_EQ(nxopen::LoadPartText(outline(nxopen::kMaxOutlinePoints), "round"), "");
  ASSERT_EQ(nxopen::Pockets().size(), 1u);
  EXPECT_EQ(nxopen::LoadPartText(outline(nxopen::kMaxOutlinePoints + 1), "round"),
            "round:10003: a general pocket takes at most 10000 outline points");
  // A refused load leaves no pockets, not even those of the previous load.
  EXPECT_TRUE(nxopen::Pockets().empty());
}

TEST_F(PartFileTest, BadFilesNameTheLineAndLeaveNoPart) {
  for (const wbtest::BadInput& bad : wbtest::BadInputs("nxopen")) {
    SCOPED_TRACE(bad.file);
    // A good file is loaded first, so the empty checks after the bad one show the failed load
    // cleared what was there.
    ASSERT_EQ(nxopen::LoadPartFile(kData + "pockets_mm.part"), "");
    const std::string text(bad.bytes.begin(), bad.bytes.end());
    EXPECT_EQ(nxopen::LoadPartText(text, bad.file), bad.expected);
    EXPECT_TRUE(nxopen::Pockets().empty());
    ASSERT_EQ(UF_initialize(), 0);
    EXPECT_EQ(UF_PART_ask_display_part(), NULL_TAG);
  }
  // A file that cannot be opened gives a message rather than a crash or an empty result.
  EXPECT_THAT(nxopen::LoadPartFile(kData + "missing.part"), HasSubstr("cannot open"));
}

// A word is read up to its bound and no further: one byte more is refused, with an excerpt of
// it, whatever statement it would have been.
TEST_F(PartFileTest, AWordIsTakenUpToItsBound) {
  const std::size_t bound = nxopen::kMaxPartWordBytes;
  const std::string excerpt = "\"" + std::string(80, 'n') + "\u2026\"";
  // A word of exactly the bound is accepted; the part name made from it is cut to UF_PART_NAME_LEN
  // characters.
  ASSERT_EQ(nxopen::LoadPartText("part " + std::string(bound, 'n'), "p"), "");
  char name[UF_PART_NAME_LEN + 1];
  ASSERT_EQ(UF_initialize(), 0);
  ASSERT_EQ(UF_PART_ask_part_name(UF_PART_ask_display_part(), name), 0);
  EXPECT_EQ(name, std::string(UF_PART_NAME_LEN, 'n'));
  // One byte more is refused with an excerpt of the first 80 bytes and an ellipsis, on the word's
  // own line.
  EXPECT_EQ(nxopen::LoadPartText("part " + std::string(bound + 1, 'n'), "p"),
            "p:1: a word longer than 4096 bytes: " + excerpt);
  EXPECT_EQ(nxopen::LoadPartText("feature RECT_POCKET\nlength " + std::string(bound + 1, 'n'), "p"),
            "p:2: a word longer than 4096 bytes: " + excerpt);
  EXPECT_TRUE(nxopen::Pockets().empty());
}

// Part files too large to keep in the tree, made in a scratch folder: a short message each,
// read no further than the bounds allow.
TEST_F(PartFileTest, JunkOfAnySizeGivesAShortMessage) {
  // The scratch folder holds the generated files; each is removed after its check so they do not
  // build up.
  const testutil::ScratchDir folder("wb-part-files");
  for (const wbtest::GeneratedBadInput& bad : wbtest::GeneratedBadInputs("nxopen")) {
    SCOPED_TRACE(bad.file);
    ASSERT_EQ(nxopen::LoadPartFile(kData + "pockets_mm.part"), "");
    const std::filesystem::path path = bad.MakeIn(folder);
    EXPECT_EQ(nxopen::LoadPartFile(path.string()), bad.ExpectedFor(path));
    EXPECT_TRUE(nxopen::Pockets().empty());
    std::filesystem::remove(path);
  }
}

}  // namespace
