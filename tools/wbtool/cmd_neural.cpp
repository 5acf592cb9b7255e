// wbtool neural CASE.json --derive | --dump DIR | --out MOTIONS [--dump DIR]: the neural
// planner's set-up values; a run of its analysis stages with the grids and the extremum line
// written to files; or the whole planner with the motion stream written to MOTIONS, and with
// --dump the recorded path cells and the eight network streams beside it.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "model/records.h"
#include "model/result_stream.h"
#include "neural/neural_planner.h"
#include "tools/wbtool/case_file.h"
#include "tools/wbtool/commands.h"

namespace wbtool {
namespace {

using nlohmann::json;

// The planner's input from a case (see case_file.h): the strategy is "operation"."Code"
// (-1, -2 or -3), the pocket and its contour, and the setup keys of the approximation error,
// the layer sizes, the variable-step spiral and the visualisation switches. The command's
// own key: "SolverThreads" (0: the cores present, up to four).
wb::NeuralInput ReadCase(const std::string& path) {
  // A contour is required, and "SolverThreads" is the only key the command adds to the shared
  // ones.
  const CaseFile c = ReadCaseFile(path, {.OwnKeys = {"SolverThreads"}, .NeedsContour = true});
  // The code must be present and lie between -3 and -1. The error shows the value found, or says
  // that none was given.
  if (!c.HasCode || c.Code < -3 || c.Code > -1) {
    throw std::runtime_error("\"" + path + "\": operation.Code: expected -1, -2 or -3" +
                             (c.HasCode ? ", got " + std::to_string(c.Code) : ", got none"));
  }
  wb::NeuralInput input = wb::NeuralInputOf(c.Setup);
  input.Code = c.Code;
  input.Pocket = c.Pocket;
  input.Contour = c.Contour;
  // When SolverThreads is absent, the input keeps what NeuralInputOf gave it. When present, it
  // must be a whole number from 0 to 64.
  if (c.Own.contains("SolverThreads")) {
    input.SolverThreads =
        static_cast<int>(CaseInteger(c.Own.at("SolverThreads"), "SolverThreads", 0, 64));
  }
  return input;
}

// Each derived set-up value appears under its field name. "--derive" prints this object, and
// "--dump" prints it too when the analysis fails.
json DerivedJson(const wb::NeuralDerived& d) {
  return {{"xmin", d.xmin},
          {"xmax", d.xmax},
          {"ymin", d.ymin},
          {"ymax", d.ymax},
          {"W", d.W},
          {"H", d.H},
          {"zFloor", d.zFloor},
          {"total", d.total},
          {"Ap", d.Ap},
          {"levels", d.levels},
          {"hLevel", d.hLevel},
          {"k1", d.k1},
          {"k2", d.k2},
          {"s1", d.s1},
          {"Nx1", d.Nx1},
          {"Ny1", d.Ny1},
          {"offX1", d.offX1},
          {"offY1", d.offY1},
          {"r", d.r},
          {"s2", d.s2},
          {"Nx2", d.Nx2},
          {"Ny2", d.Ny2},
          {"offX2", d.offX2},
          {"offY2", d.offY2},
          {"engageAngle", d.engageAngle},
          {"R", d.R},
          {"R1", d.R1},
          {"Rp", d.Rp},
          {"Rp1", d.Rp1},
          {"kstep", d.kstep},
          {"Rw", d.Rw},
          {"Ae", d.Ae},
          {"Ae2", d.Ae2},
          {"n", d.n},
          {"Q", d.Q},
          {"Lwin", d.Lwin},
          {"Lkeep", d.Lkeep}};
}

// Keeps what the analysis shows on the way: the error text, the layer-1 boundary and the
// layer-1 grids as they are released.
class DumpObserver : public wb::NeuralObserver {
 public:
  // Only the last error text is kept; a later ErrorBox replaces an earlier one.
  void ErrorBox(std::string_view text) override { Error = text; }
  void Log(std::string_view line) override { LogLines.emplace_back(line); }
  // Only layer 1's boundary is kept. Boundaries of other layers are ignored.
  void BoundaryBuilt(int layer, const wb::Grid<std::int32_t>& states) override {
    if (layer == 1) Boundary1 = states;
  }
  // Field1 and Mask1 hold the grids of the last release. They stay without a value when the
  // analysis never reaches that point, and the dump then skips them.
  void Layer1Released(const wb::Grid<std::uint32_t>& field,
                      const wb::Grid<std::int32_t>& mask) override {
    Field1 = field;
    Mask1 = mask;
  }

  std::string Error;
  std::vector<std::string> LogLines;
  wb::Grid<std::int32_t> Boundary1, Mask1;
  wb::Grid<std::uint32_t> Field1;
};

// One line per row (y ascending), values separated by spaces.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  // The text's bytes are written exactly as they are, with no encoding change or added newline.
  WriteFileBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

template <class T>
void WriteGrid(const std::filesystem::path& path, const wb::Grid<T>& grid) {
  std::ostringstream out;
  // Rows are written from y = 0 upward, each row from x = 0. For example, a grid 3 wide and 2 high
  // gives two lines of three values each.
  for (int y = 0; y < grid.Ny(); ++y) {
    for (int x = 0; x < grid.Nx(); ++x) {
      if (x > 0) out << ' ';
      out << grid.At(x, y);
    }
    out << '\n';
  }
  WriteText(path, out.str());
}

void WriteCells(const std::filesystem::path& path, const std::vector<wb::CellXY>& cells) {
  std::ostringstream out;
  // Writes one "X Y" line per cell, in the order of the vector.
  for (const wb::CellXY& c : cells) out << c.X << ' ' << c.Y << '\n';
  WriteText(path, out.str());
}

int Derive(const wb::NeuralInput& input, std::ostream& out) {
  wb::NeuralDerived derived;
  std::string error;
  // On failure only the error text is printed and the exit code is 1; no derived values are shown.
  if (!wb::DeriveNeuralValues(input, derived, error)) {
    out << json{{"error", error}}.dump() << "\n";
    return 1;
  }
  out << DerivedJson(derived).dump() << "\n";
  return 0;
}

int Dump(const wb::NeuralInput& input, const std::filesystem::path& dir, std::ostream& out) {
  // The folder and any missing parents are created before the run, so that the grid and cell files
  // can be written into it.
  std::filesystem::create_directories(dir);
  wb::NeuralAnalysis analysis;
  DumpObserver observer;
  wb::NeuralPlanner planner(input, analysis, observer);
  // Only the analysis stages run here. The stage result is turned into an integer code, which sets
  // both "result" and the exit code.
  const int result = wb::StageResultCode(planner.RunAnalysis());

  json summary = {{"result", result}};
  if (!observer.Error.empty()) summary["error"] = observer.Error;
  if (!observer.LogLines.empty()) summary["log"] = observer.LogLines;
  // The derived values are added only when the result is not 0 or an error text was shown.
  if (result != 0 || !observer.Error.empty()) summary["derived"] = DerivedJson(planner.Derived());
  json relax = json::array();
  // Relaxation figures are listed for modes 0 and 1, but only for a mode that ran at least one
  // sweep.
  for (int mode : {0, 1}) {
    const wb::RelaxStats& s = planner.Relax(static_cast<wb::RelaxMode>(mode));
    if (s.Sweeps == 0) continue;
    relax.push_back({{"mode", mode},
                     {"sweeps", s.Sweeps},
                     {"max", s.Max},
                     {"sum", s.Sum},
                     {"capped", s.Capped},
                     {"overflow", s.Overflow},
                     {"threads", s.Threads}});
  }
  summary["relax"] = relax;
  json files = json::array();
  // A grid that does not exist writes no file and is left out of "files", so "files" names exactly
  // the files written.
  auto grid = [&](const char* name, const auto& g) {
    if (!g.Exists()) return;
    WriteGrid(dir / name, g);
    files.push_back(name);
  };
  grid("layer1_boundary.txt", observer.Boundary1);
  grid("layer1_mask.txt", observer.Mask1);
  grid("layer1_field.txt", observer.Field1);
  grid("layer2_field.txt", planner.Layer2Field());
  auto cells = [&](const char* name, const std::vector<wb::CellXY>& c) {
    // An empty cell list likewise writes no file and is not listed.
    if (c.empty()) return;
    WriteCells(dir / name, c);
    files.push_back(name);
  };
  cells("extremum_polyline.txt", analysis.ExtremumPolyline);
  cells("extremum_vertices.txt", analysis.ExtremumVertices);
  cells("extremum_chain.txt", analysis.ExtremumChain);
  summary["files"] = files;
  summary["copyComplete"] = planner.CopyComplete();
  out << summary.dump() << "\n";
  // Exit code 1 comes only from stage code -1. Every other code exits 0, even when an error text
  // was shown.
  return result == -1 ? 1 : 0;
}

// The whole planner on the case's pocket: the motion stream into `motions`; with a dump
// folder also the path cells (one "X Y" line each) and the network streams.
int Generate(const wb::NeuralInput& input, const std::filesystem::path& motions,
             const std::filesystem::path* dump, std::ostream& out) {
  // The operation refers to this local copy of the pocket. The copy lives until Generate returns,
  // which is as long as op does.
  wb::TPocketData pocket = input.Pocket;
  // Strategy codes -1, -2 and -3 select operation kinds 6, 7 and 8, and the strategy code is then
  // stored on the operation too.
  auto op = wb::NewOperation(&pocket, input.Code == -1 ? 6 : input.Code == -2 ? 7 : 8);
  op->Code = input.Code;
  wb::NeuralAnalysis analysis;
  DumpObserver observer;
  wb::NeuralPlanner planner(input, analysis, observer);
  // Path cells are recorded only when a dump folder was given, since only the dump writes them.
  planner.KeepPathCells(dump != nullptr);
  const int result = wb::StageResultCode(planner.Generate(*op));
  // The motion file is written whatever the result, so even a failed run leaves its stream's
  // contents in MOTIONS.
  WriteFileBytes(motions, op->MotionStream->PlainCopy());

  json summary = {{"result", result}, {"motionBytes", op->MotionStream->Size()}};
  if (!observer.Error.empty()) summary["error"] = observer.Error;
  if (!observer.LogLines.empty()) summary["log"] = observer.LogLines;
  if (dump != nullptr) {
    std::filesystem::create_directories(*dump);
    json files = json::array();
    WriteCells(*dump / "path_cells.txt", planner.KeptPathCells());
    files.push_back("path_cells.txt");
    // Each entry pairs a file name with a pointer to one stream member of the operation. The loop
    // reads that member from op and writes its plain copy under the name.
    const std::pair<const char*, wb::OperationStreamField> streams[] = {
        {"network_grid.bin", &wb::TOperationData::NetworkGridStream},
        {"contour.bin", &wb::TOperationData::ContourStream},
        {"engage_line.bin", &wb::TOperationData::EngageLineStream},
        {"spiral1.bin", &wb::TOperationData::Spiral1Stream},
        {"spiral2.bin", &wb::TOperationData::Spiral2Stream},
        {"spiral3.bin", &wb::TOperationData::Spiral3Stream},
        {"perimeter.bin", &wb::TOperationData::PerimeterStream},
        {"nonlinear.bin", &wb::TOperationData::NonLinearStream}};
    for (const auto& [name, field] : streams) {
      WriteFileBytes(*dump / name, ((*op).*field)->PlainCopy());
      files.push_back(name);
    }
    summary["files"] = files;
  }
  out << summary.dump() << "\n";
  // Unlike the dump, success here requires stage code 1; any other code exits 1.
  return result == 1 ? 0 : 1;
}

const Registration kNeural("neural",
                           "CASE.json --derive | CASE.json --dump DIR | "
                           "CASE.json --out MOTIONS [--dump DIR]",
                           [](Args a, std::ostream& out) {
                             // The argument shape is matched by count and by the options'
                             // positions. The case file is read only once a shape matches.
                             if (a.size() == 2 && a[1] == "--derive")
                               return Derive(ReadCase(a[0]), out);
                             if (a.size() == 3 && a[1] == "--dump")
                               return Dump(ReadCase(a[0]), a[2], out);
                             if (a.size() == 3 && a[1] == "--out")
                               return Generate(ReadCase(a[0]), a[2], nullptr, out);
                             // --dump is accepted with --out only after MOTIONS, as the fourth
                             // argument. Any other order falls through to the usage error.
                             if (a.size() == 5 && a[1] == "--out" && a[3] == "--dump") {
                               const std::filesystem::path dir(a[4]);
                               return Generate(ReadCase(a[0]), a[2], &dir, out);
                             }
                             throw UsageError(
                                 "expected CASE.json --derive, CASE.json --dump DIR or "
                                 "CASE.json --out MOTIONS [--dump DIR]");
                           });

}  // namespace
}  // namespace wbtool
