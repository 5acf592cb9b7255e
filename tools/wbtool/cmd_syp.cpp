// wbtool syp ...: results files without the window.
#include <array>
#include <cmath>

#include "model/motion_stream.h"
#include "model/pocket_fields.h"
#include "model/result_stream.h"
#include "model/results/results_document.h"
#include "model/results/results_file.h"
#include "model/results/syp_container.h"
#include "model/settings/setting_keys.h"
#include "model/tables.h"
#include "platform/fs/replacement_file.h"
#include "tools/wbtool/case_file.h"
#include "tools/wbtool/commands.h"

namespace wbtool {
namespace {

using nlohmann::json;

// Entry i names the stream that wb::kOperationStreams[i] selects in PocketJson, so the two lists
// are paired by index and must keep the same order; each name becomes a key of an operation's
// "streams" object.
constexpr std::array<const char*, 12> kStreamNames = {
    "NetworkGridStream", "ContourStream",        "EngageLineStream",  "Spiral1Stream",
    "Spiral2Stream",     "Spiral3Stream",        "PerimeterStream",   "NonLinearStream",
    "MotionStream",      "EmulationImageStream", "ForceSampleStream", "SpectrumGridStream"};

// JSON has no NaN or infinity: such values show as null.
json Number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

// Drops the first character of a non-empty detail text and returns an empty one unchanged, so
// substr(1) is never reached on an empty string.
std::string WithoutLeadingBreak(const std::string& detail) {
  return detail.empty() ? detail : detail.substr(1);
}

// The versions are passed through to the detail text; syp plain has no versions and passes 0 for
// both.
std::string MessageOf(wb::ResultsFileCode code, double fileVersion, double programVersion) {
  return WithoutLeadingBreak(wb::LoadErrorDetail(code, fileVersion, programVersion));
}

// Needs a node whose Pocket is set, since it dereferences it; the caller filters on that.
// Non-finite pocket fields and the Duration go out as null through Number.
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
      // kOperationStreams[i] is a pointer to a stream member of the operation; a stream that is
      // not there counts as 0 elements rather than being left out.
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

// Only a file that cannot be opened throws; any other load code is reported in "code" with its
// message, and the command still returns 0 with whatever pockets the document got.
const Registration kInfo("syp info", "FILE", [](Args a, std::ostream& out) {
  ExpectArgs(a, 1);
  wb::ResultsDocument doc;
  const wb::ResultsFileLoad load = wb::ReadResultsFile(a[0], doc);
  if (!load.Opened) throw std::runtime_error("cannot open \"" + a[0] + "\"");
  const wb::ResultsLoadOutcome& o = load.Outcome;
  json pockets = json::array();
  for (const wb::DocumentNode& node : doc.Nodes) {
    // Nodes without a pocket, such as the part node that DocumentOfCase puts first, are left out
    // of "pockets".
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

// Copies everything after the header into OUT through a replacement file. Each pass asks for all
// remaining bytes, and the loop runs until Remaining() is 0. A ResultsFileFailure stops the copy
// but not the commit. A write failure is not caught here and leaves without committing.
const Registration kPlain("syp plain", "FILE OUT", [](Args a, std::ostream& out) {
  ExpectArgs(a, 2);
  auto reader = wb::SypReader::Open(a[0]);
  if (!reader) throw std::runtime_error("cannot open \"" + a[0] + "\"");
  auto [file, created] = files::ReplacementFile::Create(a[1]);
  if (!file) ThrowWriteFailure(a[1], created);
  // Stays kOk only if the header, every read and Finish all succeed.
  wb::ResultsFileCode code = wb::ResultsFileCode::kOk;
  try {
    reader->ReadHeader();
    while (reader->Remaining() > 0) {
      const files::SaveResult written = file->Write(reader->ReadSome(reader->Remaining()));
      if (!written) ThrowWriteFailure(a[1], written);
    }
    reader->Finish();
  } catch (const wb::ResultsFileFailure& failure) {
    code = failure.Code();
  }
  // What a damaged file gave is kept: it is what the reader saw.
  if (const files::SaveResult committed = file->Commit(); !committed) {
    ThrowWriteFailure(a[1], committed);
  }
  out << json{{"code", static_cast<int>(code)},
              {"message", MessageOf(code, 0, 0)},
              {"bytes", reader->Position()}}
             .dump()
      << "\n";
  // A damaged input gives exit code 1 even though OUT was committed with the bytes read before the
  // failure.
  return code == wb::ResultsFileCode::kOk ? 0 : 1;
});

// ---- syp make ----------------------------------------------------------------------------

// The case's parts read by the one case reader: `what` names the place in an error.
CaseFile ParsePart(const json& part, const std::string& what) {
  // The part is turned back into text so that ParseCase applies its usual checks. Its message is
  // prefixed with the place, e.g. "pockets[0]." followed by ParseCase's own text.
  try {
    return ParseCase(part.dump(), {});
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(what + "." + e.what());
  }
}

// Checks that the value is an object and that every key is in the one allowed set. It then returns
// the key's value, or a static null when the key is absent; callers test is_null to tell absence.
// The reference to the static stays valid after the call.
const json& Member(const json& object, const char* key, const std::string& what) {
  if (!object.is_object()) throw std::runtime_error(what + ": expected an object");
  for (const auto& [name, value] : object.items()) {
    if (name != "name" && name != "pocket" && name != "operations" && name != "Code" &&
        name != "Status" && name != "Duration" && name != "motions") {
      throw std::runtime_error(what + ": unknown key \"" + name + "\"");
    }
  }
  static const json kNone;
  const auto it = object.find(key);
  return it == object.end() ? kNone : *it;
}

// Returns the same reference, so a call can be used for its check alone.
const json& ArrayOf(const json& value, const std::string& what) {
  if (!value.is_array()) throw std::runtime_error(what + ": expected an array");
  return value;
}

// Two strategies share a code (the offsets): a pocket's operations of one code take its rows
// in table order.
const wb::TOperationConst& RowOfCode(std::int32_t code, std::vector<bool>& used,
                                     const std::string& what) {
  // Rows are scanned in table order, and the first row with the code whose Id is not yet in used
  // is marked and returned. For example, if rows with Ids 4 and 7 both carry code 12, a pocket's
  // first code-12 operation gets row 4 and its second gets row 7. A third code-12 operation throws
  // "more operations than strategies". Each row Id must be below used.size().
  bool known = false;
  for (const wb::TOperationConst& row : wb::OperationTable) {
    if (row.Code != code) continue;
    known = true;
    if (used[static_cast<std::size_t>(row.Id)]) continue;
    used[static_cast<std::size_t>(row.Id)] = true;
    return row;
  }
  throw std::runtime_error(
      what + ".Code: " +
      (known ? "more operations than strategies with the code " : "no strategy has the code ") +
      std::to_string(code));
}

// The settings block: the case's setup where it has the key, the key table's defaults else.
wb::ResultsSettingsBlock SettingsBlockOf(const wb::SetupSnapshot& setup) {
  // Only spindle power and efficiency come from the setup. The feed acceleration and safety
  // distance are always the key table's defaults, and FindSettingKey's result is dereferenced
  // unchecked, so both names must be in the table.
  wb::ResultsSettingsBlock block;
  block.MaxFeedAcceleration = wb::FindSettingKey("MaximalFeedAcceleration")->Default;
  block.SpindelPower = setup.SpindelPower;
  block.SpindelEfficiency = setup.SpindelSpindelEfficiency;
  block.SafetyDistance = wb::FindSettingKey("SafetyDistanceRecommendationValue")->Default;
  return block;
}

// {"setup": {...}, "pockets": [{"name", "pocket": {fields, "contour"},
//   "operations": [{"Code", "Status", "Duration", "motions"}]}]}: the part node, then a node
// per pocket with its operations under it, as the window saves them.
wb::ResultsDocument DocumentOfCase(const std::filesystem::path& path) {
  // The file is read twice: once by the case reader for the setup and the "pockets" value, and
  // once as plain JSON to refuse any other top-level key.
  CaseFile top = ReadCaseFile(path, {{"pockets"}, false});
  // The single-pocket keys of other commands have no place here.
  const json root = ReadJsonFile(path);
  for (const auto& [name, value] : root.items()) {
    if (name != "setup" && name != "pockets") {
      throw std::runtime_error("unknown key \"" + name + "\"; expected \"setup\" or \"pockets\"");
    }
  }
  wb::ResultsDocument doc;
  doc.SettingsBlock = SettingsBlockOf(top.Setup);
  // The part node has no pocket and no operations; syp make subtracts 1 from the node count for
  // it.
  doc.Nodes.push_back({std::string(wb::kAllPocketsText), nullptr, {}, {}});
  // value() returns a temporary, so the array is copied rather than bound by reference. A missing
  // "pockets" gives an empty array and a document with only the part node.
  const json pockets = ArrayOf(top.Own.value("pockets", json::array()), "pockets");
  for (std::size_t i = 0; i < pockets.size(); ++i) {
    const std::string where = "pockets[" + std::to_string(i) + "]";
    const json& entry = pockets[i];
    const json& name = Member(entry, "name", where);
    if (!name.is_string()) throw std::runtime_error(where + ".name: expected a text");
    // Wrapping the pocket as {"pocket": ...} lets ParseCase read its fields and contour as it
    // would in a single-pocket case.
    CaseFile pocketCase = ParsePart({{"pocket", Member(entry, "pocket", where)}}, where);
    wb::DocumentNode node;
    node.Text = name.get<std::string>();
    // The node owns the pocket, and its operations hold a raw pointer to it. Moving the node into
    // doc.Nodes moves the unique_ptr, so the pocket's address and those pointers stay valid.
    node.Pocket = std::make_unique<wb::TPocketData>(pocketCase.Pocket);
    for (const wb::ContourSegment& g : pocketCase.Contour) {
      node.Contour.push_back({g.X1, g.Y1, g.Z1, g.X2, g.Y2, g.Z2});
    }
    const json& operations = Member(entry, "operations", where);
    // "operations" may be absent, giving a pocket with no operations; if present it must be an
    // array.
    if (!operations.is_null()) ArrayOf(operations, where + ".operations");
    // Reset per pocket, so every pocket may use each strategy row once.
    std::vector<bool> used(wb::kOperationCount, false);
    for (std::size_t j = 0; operations.is_array() && j < operations.size(); ++j) {
      const std::string at = where + ".operations[" + std::to_string(j) + "]";
      const json& op = operations[j];
      json fields = json::object();
      // Only keys that are present are copied, so ParseCase sees them absent rather than null. A
      // missing Code is caught after parsing through HasCode.
      for (const char* key : {"Code", "Status", "Duration"}) {
        if (const json& v = Member(op, key, at); !v.is_null()) fields[key] = v;
      }
      json part = {{"operation", fields}};
      if (const json& motions = Member(op, "motions", at); !motions.is_null()) {
        part["motions"] = motions;
      }
      CaseFile opCase = ParsePart(part, at);
      if (!opCase.HasCode) throw std::runtime_error(at + ".Code: missing");
      // The operation's name, ConstIndex and host parameters all come from the matched table row,
      // not from the case.
      const wb::TOperationConst& row = RowOfCode(opCase.Code, used, at);
      std::unique_ptr<wb::TOperationData> operation = NewCaseOperation(opCase);
      operation->Pocket = node.Pocket.get();
      operation->ConstIndex = row.Id;
      operation->HostParam1 = row.HostParam1;
      operation->HostParam2 = row.HostParam2;
      operation->HostParam3 = row.HostParam3;
      node.Operations.push_back({std::string(row.Name), std::move(operation)});
    }
    doc.Nodes.push_back(std::move(node));
  }
  return doc;
}

// Writes the document that DocumentOfCase builds, then reports the save code, the pocket count
// (the part node excluded), the operation total, the content size before packing ("plain") and the
// packed size ("bytes"). Exit code 0 only on kOk; a file that cannot be created throws and gives 1
// through Dispatch.
const Registration kMake("syp make", "CASE.json --out FILE.syp", [](Args a, std::ostream& out) {
  ExpectArgs(a, 3);
  if (a[1] != "--out") throw UsageError("expected --out FILE.syp after the case file");
  const wb::ResultsDocument doc = DocumentOfCase(a[0]);
  const std::vector<wb::SavedNode> nodes = doc.Saved();
  const wb::ResultsFileSave save = wb::WriteResultsFile(a[2], doc.SettingsBlock, nodes);
  if (!save.Created) throw std::runtime_error("cannot create \"" + a[2] + "\"");
  std::size_t operations = 0;
  for (const wb::DocumentNode& node : doc.Nodes) operations += node.Operations.size();
  out << json{{"code", static_cast<int>(save.Code)},
              {"message", WithoutLeadingBreak(wb::SaveErrorDetail(save.Code))},
              {"pockets", doc.Nodes.size() - 1},
              {"operations", operations},
              {"plain", wb::ResultsContentSize(nodes)},
              {"bytes", save.PackedSize}}
             .dump()
      << "\n";
  return save.Code == wb::ResultsFileCode::kOk ? 0 : 1;
});

}  // namespace
}  // namespace wbtool
