// Geometry the plug-in asks of the host: pocket parameters, faces and their normals, the floor
// face's area and its contour edges, in the part's own units.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "nxopen/standin.h"

namespace {

using testing::ElementsAre;

// Folder of the part files these tests load; the trailing slash lets a bare file name be appended.
const std::string kData = WB_TEST_DATA_DIR "/nxopen/";

// Reads the number that follows the first '=' in an expression string, so "name=60" gives 60.
double Value(const char* expression) { return std::stod(std::strchr(expression, '=') + 1); }

// Length, width, depth, corner radius, floor radius and taper of a rectangular pocket.
std::vector<double> RectParameters(tag_t feature) {
  // Filled with strings by the call below; each one is parsed and then freed with UF_free in the
  // loop.
  char* sizes[3];
  char *corner, *floorRadius, *taper;
  EXPECT_EQ(UF_MODL_ask_rect_pocket_parms(feature, 1, sizes, &corner, &floorRadius, &taper), 0);
  std::vector<double> values;
  // The order here is the order the tests match against: three sizes, then corner, floor radius
  // and taper.
  for (char* text : {sizes[0], sizes[1], sizes[2], corner, floorRadius, taper}) {
    values.push_back(Value(text));
    UF_free(text);
  }
  return values;
}

// One face of a feature with its type and the direction the host reports for it, which for a
// planar face is its normal.
struct Face {
  tag_t tag;
  int type;
  double direction[3];
};

// Walks the feature's face list by index and asks each face's data; the list is deleted before
// returning, and the check after deleting expects the handle to be reset to null.
std::vector<Face> FacesOf(tag_t feature) {
  UF_MODL_list_p list = nullptr;
  EXPECT_EQ(UF_MODL_ask_feat_faces(feature, &list), 0);
  int count = 0;
  EXPECT_EQ(UF_MODL_ask_list_count(list, &count), 0);
  std::vector<Face> faces;
  for (int i = 0; i < count; ++i) {
    Face f{};
    // The face's point is asked for but not kept.
    double point[3];
    EXPECT_EQ(UF_MODL_ask_list_item(list, i, &f.tag), 0);
    EXPECT_EQ(UF_MODL_ask_face_data(f.tag, &f.type, point, f.direction), 0);
    faces.push_back(f);
  }
  EXPECT_EQ(UF_MODL_delete_list(&list), 0);
  EXPECT_EQ(list, nullptr);
  return faces;
}

// The face whose type is planar and whose normal is the pocket's direction, compared exactly.
tag_t FloorOf(tag_t feature) {
  // The pocket's direction, which the floor's normal must equal component by component.
  double dir[3];
  EXPECT_EQ(UF_MODL_ask_feat_direction(feature, dir), 0);
  // Stays NULL_TAG when no face matches; when several match, the last one in list order wins.
  tag_t floor = NULL_TAG;
  for (const Face& f : FacesOf(feature))
    if (f.type == UF_FACE_PLANAR && f.direction[0] == dir[0] && f.direction[1] == dir[1] &&
        f.direction[2] == dir[2])
      floor = f.tag;
  return floor;
}

// Copies the face into a sheet, measures that sheet in metres and converts square metres to square
// millimetres by multiplying by 1e6; the temporary sheet is deleted once measured.
double AreaMm2(tag_t floor) {
  tag_t sheet = NULL_TAG;
  EXPECT_EQ(UF_MODL_extract_face(floor, 0, &sheet), 0);
  // Only the first accuracy value is set; the other ten are zero.
  const double accuracy[11] = {0.01};
  UF_MODL_mass_props_t props{};
  EXPECT_EQ(UF_MODL_ask_mass_props_3d(&sheet, 1, UF_MODL_BODY_SHEET, UF_MODL_MASS_UNITS_METRES, 1.0,
                                      UF_MODL_ACCURACY_VALUES, accuracy, &props),
            0);
  EXPECT_EQ(UF_OBJ_delete_object(sheet), 0);
  return props.surface_area * 1e6;
}

// Edges of loop 1 as point lists, until the host reports no further edge.
std::vector<std::vector<double>> FloorEdges(tag_t floor, double tolerance) {
  // Each edge is kept as a flat list of x, y, z triples, so a straight edge with two points has 6
  // values.
  std::vector<std::vector<double>> edges;
  // Edge numbers start at 1; the first nonzero status ends the walk, and that edge is not added.
  for (int e = 1;; ++e) {
    const int loop = 1;
    tag_t edge = NULL_TAG;
    int status = -1;
    // Asked with the floor, loop 1 and edge number e; the outputs are the edge and a status.
    uf5368_(&floor, &loop, &e, &edge, &status);
    if (status != 0) break;
    int count = 0;
    double* points = nullptr;
    EXPECT_EQ(UF_MODL_ask_curve_points(edge, tolerance, 0.0, 0.0, &count, &points), 0);
    edges.emplace_back(points, points + 3 * count);
    UF_free(points);
  }
  return edges;
}

class GeometryTest : public testing::Test {
 protected:
  // Each load starts from a reset host and must succeed before initialising, so pockets_ holds
  // only this file's pockets.
  void Load(const std::string& file) {
    nxopen::Reset();
    ASSERT_EQ(nxopen::LoadPartFile(kData + file), "");
    ASSERT_EQ(UF_initialize(), 0);
    pockets_ = nxopen::Pockets();
  }
  std::vector<nxopen::PocketShape> pockets_;
};

TEST_F(GeometryTest, RectangularPocketInMillimetres) {
  Load("pockets_mm.part");
  const tag_t feature = pockets_[0].feature;
  // Parameters come back in the part's units: 60 by 40 by 20 deep, corner radius 12, no floor
  // radius and no taper.
  EXPECT_THAT(RectParameters(feature), ElementsAre(60, 40, 20, 12, 0, 0));

  const tag_t floor = FloorOf(feature);
  ASSERT_NE(floor, NULL_TAG);
  // Each corner of radius 12 cuts off a 12 by 12 square less a quarter circle, so four corners
  // remove (4 − π)·144 ≈ 123.61 from 2400, leaving 2276.39.
  EXPECT_NEAR(AreaMm2(floor), 60 * 40 - (4 - std::numbers::pi) * 144, 0.01);
  EXPECT_NEAR(AreaMm2(floor), 2276.39, 0.01);

  const auto edges = FloorEdges(floor, 0.1);
  // Eight edges: four straight sides and four corner arcs.
  ASSERT_EQ(edges.size(), 8u);
  int lines = 0;
  for (size_t i = 0; i < edges.size(); ++i) {
    const auto& e = edges[i];
    // Only a straight edge has exactly two points; arcs are split into more points to keep to the
    // tolerance.
    if (e.size() == 6) ++lines;
    // Arcs keep within the chord tolerance of radius 12 and the loop closes end to start.
    const auto& next = edges[(i + 1) % edges.size()];
    // The last point of each edge must be the first point of the next, with the last edge wrapping
    // to the first.
    EXPECT_NEAR(e[e.size() - 3], next[0], 1e-9);
    EXPECT_NEAR(e[e.size() - 2], next[1], 1e-9);
    EXPECT_DOUBLE_EQ(e[2], -20);  // on the floor
  }
  EXPECT_EQ(lines, 4);
}

TEST_F(GeometryTest, InchPartAnswersInInchesButTheAreaInSquareMetres) {
  Load("pockets_inch.part");
  const tag_t feature = pockets_[0].feature;
  const auto values = RectParameters(feature);
  // The depth of 20 mm is given as 20 / 25.4 ≈ 0.7874 inch, and the corner radius as 12 / 25.4.
  EXPECT_NEAR(values[2], 0.7874, 1e-4);
  EXPECT_NEAR(values[3], 12 / 25.4, 1e-12);
  const tag_t floor = FloorOf(feature);
  // The area is still 2276.39 mm² because the mass properties are asked in metres whatever the
  // part's units.
  EXPECT_NEAR(AreaMm2(floor), 2276.39, 0.01);
  // The chord tolerance is passed in inches, so 0.1 mm becomes 0.1 / 25.4.
  const auto edges = FloorEdges(floor, 0.1 / 25.4);
  ASSERT_EQ(edges.size(), 8u);
  // The first edge starts 18 mm (30 half-length minus the radius 12) left of an origin at x = 1
  // inch and 20 mm below an origin at y = 2 inch, all given in inches.
  EXPECT_NEAR(edges[0][0], 1 - 18 / 25.4, 1e-12);  // placed at x = 1 inch
  EXPECT_NEAR(edges[0][1], 2 - 20 / 25.4, 1e-12);
}

TEST_F(GeometryTest, CylindricalPocketFloorShrinksByTaperAndFloorRadius) {
  Load("pockets_mm.part");
  const tag_t feature = pockets_[1].feature;
  // The floor radius is the top radius 15 less the taper over a depth of 12.5 (12.5·tan 2° ≈
  // 0.4365) less the floor blend radius 1, about 13.56, so the area is about 578 mm².
  const double r = 15 - 12.5 * std::tan(2 * std::numbers::pi / 180) - 1;
  const tag_t floor = FloorOf(feature);
  ASSERT_NE(floor, NULL_TAG);
  EXPECT_NEAR(AreaMm2(floor), std::numbers::pi * r * r, 1e-6);
  const auto edges = FloorEdges(floor, 0.01);
  // A circular floor has one edge, whose first and last points coincide.
  ASSERT_EQ(edges.size(), 1u);  // one closed circle
  const auto& e = edges[0];
  EXPECT_NEAR(e[0], e[e.size() - 3], 1e-9);
  EXPECT_NEAR(e[1], e[e.size() - 2], 1e-9);
  for (size_t i = 0; i < e.size(); i += 3)
    EXPECT_NEAR(std::hypot(e[i] - 100, e[i + 1] - 50), r, 1e-9);
  // Chords keep within the tolerance: the middle of each lies no further than 0.01 inside.
  for (size_t i = 3; i < e.size(); i += 3)
    EXPECT_GE(std::hypot((e[i] + e[i - 3]) / 2 - 100, (e[i + 1] + e[i - 2]) / 2 - 50),
              r - 0.01 - 1e-12);
  // The wall is conical, and the floor radius adds a blend.
  std::vector<int> types;
  // The feature has one face each of the planar, conical and blending types, in any order.
  for (const Face& f : FacesOf(feature)) types.push_back(f.type);
  EXPECT_THAT(types,
              testing::UnorderedElementsAre(UF_FACE_PLANAR, UF_FACE_CONICAL, UF_FACE_BLENDING));
}

TEST_F(GeometryTest, FloorNormalIsComparedExactly) {
  nxopen::Reset();
  ASSERT_EQ(nxopen::LoadPartText("feature RECT_POCKET\n length 10\n width 10\n depth 2\n"
                                 " axis 0 0 -1\n"
                                 "feature RECT_POCKET\n length 10\n width 10\n depth 2\n"
                                 " floor_normal 0 0 0.9999999999999999\n",
                                 "normals"),
            "");
  ASSERT_EQ(UF_initialize(), 0);
  const auto pockets = nxopen::Pockets();
  // The floor is found because its normal equals the pocket's direction exactly.
  EXPECT_NE(FloorOf(pockets[0].feature), NULL_TAG);  // a downward pocket keeps its floor
  // Its normal differs from the direction only in the last digit, which the exact comparison in
  // FloorOf rejects.
  EXPECT_EQ(FloorOf(pockets[1].feature), NULL_TAG);  // one digit off is another normal
}

TEST_F(GeometryTest, GeneralPocketData) {
  Load("pockets_mm.part");
  const tag_t feature = pockets_[2].feature;
  UF_MODL_general_pocket_t* data = nullptr;
  ASSERT_EQ(UF_MODL_ask_general_pocket(feature, &data), 0);
  // The outline is a single closed one of 4 curves with corner radius 3, and the double outline
  // stays empty.
  EXPECT_EQ(data->outline_type, UF_POCKET_SINGLE_OUTLINE_CORNER);
  EXPECT_EQ(data->single_outline.curve_count, 4);
  EXPECT_EQ(data->single_outline.corner_radius, 3);
  EXPECT_EQ(data->double_outline.curve_count, 0);
  // The floor depth comes as an expression string, read like the rectangular parameters.
  EXPECT_EQ(Value(data->floor_depth), 8);
  ASSERT_EQ(data->floor_face_count, 1);
  int type;
  double point[3], dir[3];
  ASSERT_EQ(UF_MODL_ask_face_data(data->floor_faces[0], &type, point, dir), 0);
  EXPECT_EQ(type, UF_FACE_PLANAR);
  // The floor's normal points along +z.
  EXPECT_EQ(dir[2], 1);
  EXPECT_NEAR(AreaMm2(data->floor_faces[0]), 800, 1e-9);
  int count;
  double* points;
  ASSERT_EQ(UF_MODL_ask_curve_points(data->single_outline.curves[0], 0.1, 0, 0, &count, &points),
            0);
  // Two points mean the first outline curve is a straight line.
  EXPECT_EQ(count, 2);
  UF_free(points);
  // The record is handed back to the host's own free call after use.
  EXPECT_EQ(UF_MODL_free_general_pocket(data), 0);

  char* sizes[3];
  char *corner, *floorRadius, *taper;
  // Asking rectangular parameters of a general pocket is refused as the wrong object type.
  EXPECT_EQ(UF_MODL_ask_rect_pocket_parms(feature, 1, sizes, &corner, &floorRadius, &taper),
            UF_ERR_WRONG_OBJECT_TYPE);
  // The output strings are reset to null even when the call fails.
  EXPECT_EQ(sizes[0], nullptr);
}

TEST_F(GeometryTest, OnlyAFloorFaceBecomesASheetAndOnlySheetsHaveAnArea) {
  Load("pockets_mm.part");
  const auto faces = FacesOf(pockets_[0].feature);
  // Preset to a nonzero tag so the test can see the failing call reset it.
  tag_t sheet = 1;
  // The last face in the list is a wall, not the floor, and cannot be turned into a sheet.
  EXPECT_EQ(UF_MODL_extract_face(faces.back().tag, 0, &sheet), UF_ERR_GEOMETRY);  // a wall
  EXPECT_EQ(sheet, NULL_TAG);
  const double accuracy[11] = {0.01};
  UF_MODL_mass_props_t props{};
  const tag_t floor = FloorOf(pockets_[0].feature);
  // The floor face itself is not a sheet, so it has no area until extracted.
  EXPECT_EQ(UF_MODL_ask_mass_props_3d(&floor, 1, UF_MODL_BODY_SHEET, UF_MODL_MASS_UNITS_METRES, 1,
                                      UF_MODL_ACCURACY_VALUES, accuracy, &props),
            UF_ERR_NOT_A_SHEET);
  ASSERT_EQ(UF_MODL_extract_face(floor, 0, &sheet), 0);
  // A units value of 3 is none the call accepts.
  EXPECT_EQ(UF_MODL_ask_mass_props_3d(&sheet, 1, UF_MODL_BODY_SHEET, 3, 1, UF_MODL_ACCURACY_VALUES,
                                      accuracy, &props),
            UF_ERR_INVALID_ARGUMENT);
  // Edges past the last, and any loop but the outer one, report a nonzero status.
  for (auto [loop, edge] : {std::pair{1, 9}, std::pair{2, 1}, std::pair{1, 0}}) {
    // Preset so the check below shows the call writes NULL_TAG on failure.
    tag_t tag = 7;
    int status = 0;
    uf5368_(&floor, &loop, &edge, &tag, &status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(tag, NULL_TAG);
  }
}

}  // namespace
