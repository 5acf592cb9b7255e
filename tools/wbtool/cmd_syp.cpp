// wbtool syp ...: results files without the window.
#include <array>
#include <cmath>
#include <fstream>

#include "core/model/pocket_fields.h"
#include "core/model/result_stream.h"
#include "core/results/results_document.h"
#include "core/results/results_file.h"
#include "core/results/syp_container.h"
#include "tools/wbtool/commands.h"

namespace wbtool {
namespace {

using nlohmann::json;

constexpr std::array<const char*, 12> kStreamNames = {
    "NetworkGridStream", "ContourStream",        "EngageLineStream",  "Spiral1Stream",
    "Spiral2Stream",     "Spiral3Stream",        "PerimeterStream",   "NonLinearStream",
    "MotionStream",      "EmulationImageStream", "ForceSampleStream", "SpectrumGridStream"};

// JSON has no NaN or infinity: such values show as null.
json Number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

std::string MessageOf(wb::ResultsFileCode code, double fileVersion, double programVersion) {
  std::string detail = wb::LoadErrorDetail(code, fileVersion, programVersion);
  return detail.empty() ? detail : detail.substr(1);  // without the line break that leads it
}

json PocketJson(const wb::DocumentNode& node) {
  json pocket = {{"name", node.Text}};
  for (const auto& [name, value] : wb::PocketFieldValues(*node.Pocket)) {
    pocket[std::string(name)] = Number(value);
  }
  pocket["contour"] = node.Contour.size();
  json operations = json::array();
  for (const wb::DocumentOperation& op : node.Operations) {
    json streams = json::object();
    for (std::size_t i = 0; i < kStreamNames.size(); ++i) {
      const auto& stream = (*op.Operation).*wb::kOperationStreams[i];
      streams[kStreamNames[i]] = stream ? stream->Size() : 0;
    }
    operations.push_back({{"name", op.Text},
                          {"Code", op.Operation->Code},
                          {"Status", op.Operation->Status},
                          {"Duration", Number(op.Operation->Duration)},
                          {"streams", streams}});
  }
  pocket["operations"] = operations;
  return pocket;
}

const Registration kInfo("syp info", "FILE", [](Args a, std::ostream& out) {
  ExpectArgs(a, 1);
  wb::ResultsDocument doc;
  const wb::ResultsFileLoad load = wb::ReadResultsFile(a[0], doc);
  if (!load.Opened) throw std::runtime_error("cannot open \"" + a[0] + "\"");
  const wb::ResultsLoadOutcome& o = load.Outcome;
  json pockets = json::array();
  for (const wb::DocumentNode& node : doc.Nodes) {
    if (node.Pocket) pockets.push_back(PocketJson(node));
  }
  out << json{{"code", static_cast<int>(o.Code)},
              {"message", MessageOf(o.Code, o.FileVersion, o.ProgramVersion)},
              {"version", Number(o.FileVersion)},
              {"pockets", pockets}}
             .dump(2)
      << "\n";
  return 0;
});

const Registration kPlain("syp plain", "FILE OUT", [](Args a, std::ostream& out) {
  ExpectArgs(a, 2);
  auto reader = wb::SypReader::Open(a[0]);
  if (!reader) throw std::runtime_error("cannot open \"" + a[0] + "\"");
  std::ofstream file(a[1], std::ios::binary);
  if (!file) throw std::runtime_error("cannot create \"" + a[1] + "\"");
  wb::ResultsFileCode code = wb::ResultsFileCode::kOk;
  try {
    reader->ReadHeader();
    while (reader->Remaining() > 0) {
      const auto piece = reader->ReadSome(reader->Remaining());
      file.write(reinterpret_cast<const char*>(piece.data()),
                 static_cast<std::streamsize>(piece.size()));
    }
    reader->Finish();
  } catch (const wb::ResultsFileFailure& failure) {
    code = failure.Code();
  }
  file.close();
  if (!file) throw std::runtime_error("cannot write \"" + a[1] + "\"");
  out << json{{"code", static_cast<int>(code)},
              {"message", MessageOf(code, 0, 0)},
              {"bytes", reader->Position()}}
             .dump()
      << "\n";
  return code == wb::ResultsFileCode::kOk ? 0 : 1;
});

}  // namespace
}  // namespace wbtool
