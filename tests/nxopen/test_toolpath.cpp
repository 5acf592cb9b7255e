// Tool paths the stand-in generates and writes as CLSF files: every host strategy on
// rectangular and cylindrical pockets, in millimetre and inch parts, read back and checked for
// well-formed records, staying inside the pocket, levels down to the floor and clockwise arcs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "nxopen/standin.h"
#include "tests/fifo_guard.h"
#include "tests/scratch_dir.h"

namespace {

using nxopen::PathMove;
using testing::HasSubstr;

const std::string kData = WB_TEST_DATA_DIR "/nxopen/";
constexpr double kPi = std::numbers::pi;

struct Strategy {
  const char* name;
  int pattern;    // operation parameter 300
  int direction;  // operation parameter 277
};

const Strategy kStrategies[] = {{"zig-zag", 1, 2},        {"zig", 2, 2},  {"offset inward", 4, 1},
                                {"offset outward", 4, 2}, {"loop", 7, 2}, {"trochoidal", 9, 2}};

// Sets up the objects of one pocket and its cutting data as the plug-in does, in part units.
class ToolPathTest : public testing::Test {
 protected:
  void Load(const std::string& file) {
    nxopen::Reset();
    ASSERT_EQ(nxopen::LoadPartFile(kData + file), "");
    ASSERT_EQ(UF_initialize(), 0);
    ASSERT_EQ(UF_SETUP_ask_setup(&setup_), 0);
    int units = 0;
    ASSERT_EQ(UF_PART_ask_units(UF_PART_ask_display_part(), &units), 0);
    f_ = units == UF_PART_UNITS_INCH ? 25.4 : 1.0;
  }

  // Tool of diameter d (mm), levels of ap (mm), radial step in percent, safety 3 mm.
  tag_t Operation(const nxopen::PocketShape& pocket, double d, double ap, double step) {
    tag_t op, tool, geom;
    EXPECT_EQ(UF_OPER_create("mill_planar", "FACE_MILLING_AREA", &op), 0);
    EXPECT_EQ(UF_CUTTER_create("mill_planar", "MILL", &tool), 0);
    EXPECT_EQ(UF_NCGEOM_create("mill_planar", "MILL_AREA", &geom), 0);
    EXPECT_EQ(UF_OBJ_set_name(op, "AUTO_OPERATION1"), 0);
    EXPECT_EQ(UF_NCGROUP_accept_member(tool, op), 0);
    EXPECT_EQ(UF_NCGROUP_accept_member(geom, op), 0);
    const tag_t floor = FloorFace(pocket.feature);
    UF_CAMGEOM_item_data_t data{};
    EXPECT_EQ(UF_CAMGEOM_append_items(geom, UF_CAMGEOM_CUT_AREA, 1, &floor, &data), 0);
    EXPECT_EQ(UF_PARAM_set_double_value(tool, 1000, d / f_), 0);
    const double safety = 3;
    EXPECT_EQ(UF_PARAM_set_double_value(op, 266, (safety + pocket.depth) / f_), 0);
    EXPECT_EQ(UF_PARAM_set_double_value(op, 336, ap / f_), 0);
    EXPECT_EQ(UF_PARAM_set_double_value(op, 273, step), 0);
    EXPECT_EQ(UF_PARAM_set_double_value(op, 348, safety / f_), 0);
    SetFeed(op, 11, 358.1 / f_);
    SetFeed(op, 10, 15000 / f_);
    return op;
  }

  static void SetFeed(tag_t op, int index, double value) {
    void* record = nullptr;
    ASSERT_EQ(UF_PARAM_ask_subobj_ptr_value(op, index, &record), 0);
    static_cast<UF_PARAM_feed_t*>(record)->unit = UF_PARAM_FEED_UNIT_PER_MINUTE;
    static_cast<UF_PARAM_feed_t*>(record)->value = value;
    ASSERT_EQ(UF_PARAM_set_subobj_ptr_value(op, index, record), 0);
  }

  static tag_t FloorFace(tag_t feature) {
    UF_MODL_general_pocket_t* general = nullptr;
    if (UF_MODL_ask_general_pocket(feature, &general) == 0) {
      const tag_t floor = general->floor_faces[0];
      UF_MODL_free_general_pocket(general);
      return floor;
    }
    UF_MODL_list_p list;
    EXPECT_EQ(UF_MODL_ask_feat_faces(feature, &list), 0);
    tag_t floor = NULL_TAG;
    EXPECT_EQ(UF_MODL_ask_list_item(list, 0, &floor), 0);  // the floor comes first
    UF_MODL_delete_list(&list);
    return floor;
  }

  // Generates, writes the CLSF file in the given output units and reads it back.
  std::vector<PathMove> Path(tag_t op, int units, std::string* text = nullptr) {
    bool generated = false;
    EXPECT_EQ(UF_PARAM_generate(op, &generated), 0);
    EXPECT_TRUE(generated);
    const testutil::ScratchDir dir("nxopen_toolpath");
    const std::string file = dir.File("toolpath.cls");
    EXPECT_EQ(UF_SETUP_generate_clsf(setup_, op, "CLSF_STANDARD", file.c_str(), units), 0);
    std::vector<PathMove> moves;
    EXPECT_EQ(nxopen::ReadClsf(file, moves), "");
    if (text) {
      std::ifstream in(file);
      std::ostringstream s;
      s << in.rdbuf();
      *text = s.str();
    }
    return moves;
  }

  // Generates a path that must not come; answers the host's fail message.
  static std::string GenerationFailure(tag_t op) {
    bool generated = true;
    EXPECT_EQ(UF_PARAM_generate(op, &generated), UF_ERR_PATH_GENERATION);
    EXPECT_FALSE(generated);
    char text[UF_FAIL_MESSAGE_LEN + 1];
    EXPECT_EQ(UF_get_fail_message(UF_ERR_PATH_GENERATION, text), 0);
    return text;
  }

  tag_t setup_ = NULL_TAG;
  double f_ = 1;
};

// The clockwise angle about the arc's axis from its start to its end.
double ClockwiseSweep(const PathMove& from, const PathMove& arc) {
  const double sx = from.x - arc.cx, sy = from.y - arc.cy;
  const double ex = arc.x - arc.cx, ey = arc.y - arc.cy;
  // Seen along +z; the axis sign turns clockwise about it into counter-clockwise seen from +z.
  double ccw = std::atan2(sx * ey - sy * ex, sx * ex + sy * ey);
  if (arc.k > 0) ccw = -ccw;
  return ccw < -1e-9 ? ccw + 2 * kPi : ccw;
}

void ExpectWellFormedInsideAndDownToTheFloor(const std::vector<PathMove>& moves,
                                             const nxopen::PocketShape& pocket, double toolRadius,
                                             double ap) {
  ASSERT_FALSE(moves.empty());
  EXPECT_TRUE(moves.front().rapid);
  EXPECT_EQ(nxopen::CheckPathInsidePocket(pocket, moves, toolRadius), "");
  std::set<long> levels;
  for (size_t i = 1; i < moves.size(); ++i) {
    const PathMove& m = moves[i];
    if (!m.rapid && m.z < pocket.origin[2] - 1e-6 && std::fabs(m.z - moves[i - 1].z) < 1e-9)
      levels.insert(std::lround((pocket.origin[2] - m.z) * 1000));
    if (m.arc) {
      EXPECT_NEAR(std::hypot(m.x - m.cx, m.y - m.cy), m.radius, 1e-3);
      EXPECT_NEAR(std::hypot(moves[i - 1].x - m.cx, moves[i - 1].y - m.cy), m.radius, 1e-3);
      EXPECT_LE(ClockwiseSweep(moves[i - 1], m), kPi + 1e-3) << "arc " << i << " runs the long way";
    }
  }
  std::set<long> expected;
  for (int k = 1; k * ap < pocket.depth + ap - 1e-9; ++k)
    expected.insert(std::lround(std::min(k * ap, pocket.depth) * 1000));
  EXPECT_EQ(levels, expected);
}

TEST_F(ToolPathTest, EveryStrategyStaysInsideAndReachesTheFloor) {
  struct Part {
    const char* file;
    int pocket;
    double d, ap, step;
  };
  const Part parts[] = {{"pockets_mm.part", 0, 8, 8, 40},
                        {"pockets_mm.part", 1, 6, 5, 50},  // tapered cylinder, floor radius 1
                        {"pockets_inch.part", 0, 10, 7, 30}};
  for (const Part& p : parts) {
    for (const Strategy& s : kStrategies) {
      SCOPED_TRACE(std::string(p.file) + " pocket " + std::to_string(p.pocket) + " " + s.name);
      Load(p.file);
      const nxopen::PocketShape pocket = nxopen::Pockets()[p.pocket];
      const tag_t op = Operation(pocket, p.d, p.ap, p.step);
      ASSERT_EQ(UF_PARAM_set_int_value(op, 300, s.pattern), 0);
      ASSERT_EQ(UF_PARAM_set_int_value(op, 277, s.direction), 0);
      std::string text;
      const auto moves = Path(op, UF_SETUP_OUTPUT_UNITS_MM, &text);
      ExpectWellFormedInsideAndDownToTheFloor(moves, pocket, p.d / 2, p.ap);
      EXPECT_THAT(text, HasSubstr("\nRAPID\nGOTO/"));
      EXPECT_THAT(text, HasSubstr("\nFEDRAT/MMPM,358.1000\n"));
      EXPECT_THAT(text, testing::EndsWith("END-OF-PATH\n"));
      const bool arcs = std::any_of(moves.begin(), moves.end(), [](auto& m) { return m.arc; });
      EXPECT_EQ(arcs, s.pattern > 2);
    }
  }
}

TEST_F(ToolPathTest, PatternsDifferAsTheirNamesSay) {
  Load("pockets_mm.part");
  const nxopen::PocketShape pocket = nxopen::Pockets()[0];
  auto firstLevel = [&](int pattern, int direction) {
    const tag_t op = Operation(pocket, 8, 20, 40);
    EXPECT_EQ(UF_PARAM_set_int_value(op, 300, pattern), 0);
    EXPECT_EQ(UF_PARAM_set_int_value(op, 277, direction), 0);
    std::vector<PathMove> level;
    for (const PathMove& m : Path(op, UF_SETUP_OUTPUT_UNITS_PART))
      if (!m.rapid && std::fabs(m.z + 20) < 1e-9) level.push_back(m);
    return level;
  };
  // Zig cuts every row the same way, zig-zag turns back; rows lie at most the step apart.
  for (int pattern : {1, 2}) {
    std::set<int> senses;
    std::vector<double> rows;
    const auto level = firstLevel(pattern, 2);
    for (size_t i = 1; i < level.size(); ++i)
      if (std::fabs(level[i].y - level[i - 1].y) < 1e-9 &&
          std::fabs(level[i].x - level[i - 1].x) > 1) {
        senses.insert(level[i].x > level[i - 1].x ? 1 : -1);
        rows.push_back(level[i].y);
      }
    EXPECT_EQ(senses.size(), pattern == 1 ? 2u : 1u) << pattern;
    for (size_t i = 1; i < rows.size(); ++i)
      EXPECT_LE(std::fabs(rows[i] - rows[i - 1]), 3.2 + 1e-9);
  }
  // Offset inward starts at the wall and ends in the middle; outward the other way round.
  const auto inward = firstLevel(4, 1), outward = firstLevel(4, 2);
  EXPECT_NEAR(std::fabs(inward.front().x), 26, 1e-9);
  EXPECT_LE(std::fabs(inward.back().x), 10 + 1e-9);
  EXPECT_LE(std::fabs(outward.front().x), 10 + 1e-9);
  EXPECT_NEAR(std::fabs(outward.back().x), 26, 1e-9);
  // Loops turn full circles about one centre; trochoids move the centre on every half turn.
  auto sameCentres = [](const std::vector<PathMove>& level) {
    int same = 0, arcs = 0;
    for (size_t i = 1; i < level.size(); ++i)
      if (level[i].arc && level[i - 1].arc) {
        ++arcs;
        same += level[i].cx == level[i - 1].cx && level[i].cy == level[i - 1].cy;
      }
    return std::pair{same, arcs};
  };
  const auto [loopSame, loopArcs] = sameCentres(firstLevel(7, 2));
  const auto [trochSame, trochArcs] = sameCentres(firstLevel(9, 2));
  EXPECT_GT(loopSame, 0);
  EXPECT_GT(trochArcs, 0);
  EXPECT_EQ(trochSame, 0);
  EXPECT_GT(loopArcs, 0);
}

TEST_F(ToolPathTest, InchPartWritesInchesWhenAskedForItsOwnUnits) {
  Load("pockets_inch.part");
  const nxopen::PocketShape pocket = nxopen::Pockets()[0];
  const tag_t op = Operation(pocket, 8, 10, 40);
  ASSERT_EQ(UF_PARAM_set_int_value(op, 300, 1), 0);
  std::string text;
  const auto inches = Path(op, UF_SETUP_OUTPUT_UNITS_PART, &text);
  EXPECT_THAT(text, HasSubstr("\nFEDRAT/IPM,14.0984\n"));  // 358.1 mm/min
  const auto mm = Path(op, UF_SETUP_OUTPUT_UNITS_MM);
  ASSERT_EQ(inches.size(), mm.size());
  for (size_t i = 0; i < mm.size(); ++i) {
    EXPECT_NEAR(inches[i].x * 25.4, mm[i].x, 1e-3);
    EXPECT_NEAR(inches[i].z * 25.4, mm[i].z, 1e-3);
  }
}

TEST_F(ToolPathTest, GenerationFailsWithItsReason) {
  Load("pockets_mm.part");
  const nxopen::PocketShape pocket = nxopen::Pockets()[0];
  struct Case {
    int pattern;
    double d, ap, step;
    const char* reason;
  };
  const Case cases[] = {
      {5, 8, 5, 40, "unknown cut pattern 5"},
      {1, 41, 5, 40, "too large"},
      {1, 0, 5, 40, "no diameter"},
      {1, 8, 0, 40, "depth per level"},
      {1, 8, 1e-9, 40, "depth per level is too small"},  // no endless levels
      {9, 8, 5, 1e-6, "radial step is too small"},       // nor loops by the billion
      {4, 8, 5, 120, "radial step is not in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const tag_t op = Operation(pocket, c.d, c.ap, c.step);
    ASSERT_EQ(UF_PARAM_set_int_value(op, 300, c.pattern), 0);
    EXPECT_THAT(GenerationFailure(op), HasSubstr(c.reason));
    const testutil::ScratchDir dir("nxopen_none");
    const std::string file = dir.File("none.cls");
    EXPECT_EQ(UF_SETUP_generate_clsf(setup_, op, "CLSF_STANDARD", file.c_str(), 1),
              UF_ERR_PATH_GENERATION);
  }
  tag_t loose;
  ASSERT_EQ(UF_OPER_create("mill_planar", "FACE_MILLING_AREA", &loose), 0);
  EXPECT_THAT(GenerationFailure(loose), HasSubstr("no tool"));
}

TEST_F(ToolPathTest, GeneralPocketWritesItsFixture) {
  Load("pockets_mm.part");
  const nxopen::PocketShape pocket = nxopen::Pockets()[2];
  const tag_t op = Operation(pocket, 8, 4, 40);
  const auto moves = Path(op, UF_SETUP_OUTPUT_UNITS_MM);
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_EQ(moves[1].feed, 200);
  EXPECT_EQ(nxopen::CheckPathInsidePocket(pocket, moves, 4), "");
}

// A folder of its own, removed with everything in it.
struct ScratchFolder {
  ScratchFolder()
      : path(std::filesystem::temp_directory_path() /
             ("nxopen_pipes_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

// A pipe where the host expects a file (the part file, a pocket's CLSF file, the CLSF file a
// path is written to or read from) is refused at once, not waited on for its other end.
TEST_F(ToolPathTest, APipeInPlaceOfAFileIsRefusedAtOnce) {
  const ScratchFolder folder;
  const wbtest::FifoGuard fifo(folder.path / "pipe");
  ASSERT_TRUE(fifo.Made());
  const std::string pipe = fifo.Path().string();
  std::string answer;
  EXPECT_TRUE(wbtest::ReturnsPromptly(fifo, [&] { answer = nxopen::LoadPartFile(pipe); }));
  EXPECT_EQ(answer, pipe + ":0: not a regular file");
  EXPECT_TRUE(nxopen::Pockets().empty());

  std::vector<PathMove> moves;
  EXPECT_TRUE(wbtest::ReturnsPromptly(fifo, [&] { answer = nxopen::ReadClsf(pipe, moves); }));
  EXPECT_EQ(answer, pipe + ":0: not a regular file");

  // A general pocket whose CLSF file is the pipe.
  nxopen::Reset();
  ASSERT_EQ(nxopen::LoadPartText("feature GENERAL_POCKET\n at 0 0 0\n depth 8\n point 0 0\n"
                                 " point 40 0\n point 40 20\n point 0 20\n clsf " +
                                     pipe + "\n",
                                 "piped"),
            "");
  ASSERT_EQ(UF_initialize(), 0);
  ASSERT_EQ(UF_SETUP_ask_setup(&setup_), 0);
  const tag_t piped = Operation(nxopen::Pockets()[0], 6, 4, 40);
  bool generated = true;
  int code = 0;
  EXPECT_TRUE(wbtest::ReturnsPromptly(fifo, [&] { code = UF_PARAM_generate(piped, &generated); }));
  EXPECT_FALSE(generated);
  EXPECT_EQ(code, UF_ERR_PATH_GENERATION);

  // A path written into the pipe, which nobody reads.
  Load("pockets_mm.part");
  const tag_t op = Operation(nxopen::Pockets()[0], 8, 5, 40);
  ASSERT_EQ(UF_PARAM_set_int_value(op, 300, 1), 0);
  ASSERT_EQ(UF_PARAM_generate(op, &generated), 0);
  ASSERT_TRUE(generated);
  EXPECT_TRUE(wbtest::ReturnsPromptly(
      fifo, [&] { code = UF_SETUP_generate_clsf(setup_, op, "CLSF_STANDARD", pipe.c_str(), 1); }));
  EXPECT_EQ(code, UF_ERR_FILE);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path),
                          std::filesystem::directory_iterator()),
            1);
}

// Without a file a general pocket gets zig and zig-zag rows of its own: around a tongue of
// material they split in two, and the way across goes over the tongue, not through it.
TEST_F(ToolPathTest, GeneralPocketWithoutFileGetsRowsAroundItsWalls) {
  nxopen::Reset();
  ASSERT_EQ(nxopen::LoadPartText("feature GENERAL_POCKET\n at 10 20 0\n depth 9\n"
                                 " point 0 0\n point 60 0\n point 60 40\n point 40 40\n"
                                 " point 40 15\n point 20 15\n point 20 40\n point 0 40\n",
                                 "u-shape"),
            "");
  ASSERT_EQ(UF_initialize(), 0);
  ASSERT_EQ(UF_SETUP_ask_setup(&setup_), 0);
  const nxopen::PocketShape pocket = nxopen::Pockets()[0];
  for (int pattern : {1, 2}) {
    SCOPED_TRACE(pattern);
    const tag_t op = Operation(pocket, 6, 5, 50);
    ASSERT_EQ(UF_PARAM_set_int_value(op, 300, pattern), 0);
    const auto moves = Path(op, UF_SETUP_OUTPUT_UNITS_MM);
    ExpectWellFormedInsideAndDownToTheFloor(moves, pocket, 3, 5);
    // Rows beside the tongue are cut on both sides of it.
    std::set<int> sides;
    for (const PathMove& m : moves)
      if (!m.rapid && m.y > 20 + 15 + 3 + 1e-6) sides.insert(m.x < 10 + 30 ? -1 : 1);
    EXPECT_EQ(sides.size(), 2u);
  }
  const tag_t offset = Operation(pocket, 6, 5, 50);
  ASSERT_EQ(UF_PARAM_set_int_value(offset, 300, 4), 0);
  EXPECT_THAT(GenerationFailure(offset), HasSubstr("zig and zig-zag"));
}

// The checker itself: a path that leaves the pocket is caught, also between the ends of a move.
TEST(PathCheck, CatchesWallsFloorAndArcsTheLongWay) {
  nxopen::PocketShape pocket;
  pocket.kind = nxopen::PocketKind::Rectangular;
  pocket.length = 60;
  pocket.width = 40;
  pocket.depth = 20;
  pocket.cornerRadius = 12;
  auto at = [](double x, double y, double z) {
    PathMove m;
    m.x = x, m.y = y, m.z = z;
    return m;
  };
  auto arc = [&](double x, double y, double z, double cx, double cy, double k) {
    PathMove m = at(x, y, z);
    m.arc = true;
    m.cx = cx, m.cy = cy, m.cz = z, m.k = k;
    m.radius = std::hypot(x - cx, y - cy);
    return m;
  };
  struct Case {
    const char* name;
    std::vector<PathMove> moves;
    const char* fault;  // empty: inside
  };
  const Case cases[] = {
      {"above the pocket anything goes", {at(-100, 0, 5), at(100, 0, 5)}, ""},
      {"plunge and cut inside", {at(0, 0, 5), at(0, 0, -20), at(20, 10, -20)}, ""},
      {"wall touched by the tool", {at(0, 0, -5), at(26.5, 0, -5)}, "into the wall"},
      {"corner cut square", {at(26, -8, -5), at(18, -16, -5), at(26, -16, -5)}, "move 3"},
      {"below the floor", {at(0, 0, -5), at(0, 0, -20.5)}, "below the floor"},
      {"quarter arc clockwise about -z", {at(7, -10, -5), arc(0, -3, -5, 0, -10, -1)}, ""},
      {"same arc about +z runs three quarters",
       {at(7, -10, -5), arc(0, -3, -5, 0, -10, 1)},
       "move 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fault = nxopen::CheckPathInsidePocket(pocket, c.moves, 4);
    if (*c.fault)
      EXPECT_THAT(fault, HasSubstr(c.fault));
    else
      EXPECT_EQ(fault, "");
  }
}

}  // namespace
