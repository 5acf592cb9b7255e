// wbtool emulate CASE.json: the cutting emulation of one operation, as a measure run, a
// full run or the pipeline's up to three passes.
#include <charconv>
#include <cmath>

#include "core/model/motion_stream.h"
#include "core/model/pocket_fields.h"
#include "core/model/records.h"
#include "core/model/result_stream.h"
#include "platform/avi/dib.h"
#include "simulation/cutting_model.h"
#include "simulation/emulation.h"
#include "simulation/emulation_samples.h"
#include "tools/wbtool/commands.h"

namespace wbtool {
namespace {

using nlohmann::json;

struct Case {
  wb::TPocketData Pocket{};
  std::vector<wb::ContourSegment> Contour;
  double Epsilon = 0.1;
  std::int32_t ArraySize = 1;
  bool Protection = true;
  wb::MachineLimits Limits{313, 20.0, 85};
  std::string Run = "full";
  bool Picture = false;
  std::int32_t Width = 0, Height = 0, LineHeight = 0;
};

// A settings value: a number, or a text read with "." or "," as the decimal point (NaN
// when it is not a number, as an edit's text would give).
double SettingNumber(const json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (!value.is_string()) throw std::runtime_error("setting is neither a number nor a text");
  std::string text = value.get<std::string>();
  if (const auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nan("");
  return v;
}

double Number(const json& array, std::size_t i) {
  if (!array.at(i).is_number()) throw std::runtime_error("motion values must be numbers");
  return array.at(i).get<double>();
}

void ReadPocket(const json& pocket, Case& c) {
  for (const auto& [key, value] : pocket.items()) {
    if (key == "contour") {
      for (const json& s : value) {
        if (!s.is_array() || s.size() != 6)
          throw std::runtime_error("a contour segment has 6 numbers");
        c.Contour.push_back(
            {Number(s, 0), Number(s, 1), Number(s, 2), Number(s, 3), Number(s, 4), Number(s, 5)});
      }
      continue;
    }
    if (!value.is_number()) {
      throw std::runtime_error("pocket field \"" + key + "\" is not a number");
    }
    if (const std::string error = wb::SetPocketField(c.Pocket, key, value.get<double>());
        !error.empty()) {
      throw std::runtime_error(error);
    }
  }
}

void ReadSetup(const json& setup, Case& c) {
  for (const auto& [key, value] : setup.items()) {
    const double v = SettingNumber(value);
    if (key == "ErrorOfApproximation") {
      c.Epsilon = v;
    } else if (key == "EmulationArraySize") {
      c.ArraySize = static_cast<std::int32_t>(std::clamp(std::isnan(v) ? 1.0 : v, 1.0, 128.0));
    } else if (key == "EnableOverloadProtection") {
      c.Protection = v != 0;
    } else if (key == "ToolMaterialLimitStress") {
      c.Limits.LimitStress = v;
    } else if (key == "SpindelPower") {
      c.Limits.SpindlePower = v;
    } else if (key == "SpindelSpindelEfficiency") {
      c.Limits.SpindleEfficiency = v;
    } else {
      throw std::runtime_error("unknown setup key \"" + key + "\"");
    }
  }
}

void WriteMotions(const json& motions, wb::TOperationData& operation) {
  for (const json& m : motions) {
    if (m.contains("line")) {
      const json& v = m["line"];
      if (v.size() != 4) throw std::runtime_error("a line is [feed, x, y, z]");
      wb::WriteLineMotion(operation, float(Number(v, 0)), float(Number(v, 1)), float(Number(v, 2)),
                          float(Number(v, 3)));
    } else if (m.contains("arc")) {
      const json& v = m["arc"];
      if (v.size() != 12) {
        throw std::runtime_error("an arc is [feed, x, y, z, cx, cy, cz, i, j, k, r, turns]");
      }
      float f[11];
      for (std::size_t i = 0; i < 11; ++i) f[i] = float(Number(v, i));
      const double turns = Number(v, 11);
      if (turns != std::floor(turns) || std::fabs(turns) > 2147483647.0) {
        throw std::runtime_error("arc turns must be an integer");
      }
      wb::WriteCircleMotion(operation, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9],
                            f[10], static_cast<std::int32_t>(turns));
    } else {
      throw std::runtime_error("a motion is {\"line\": [...]} or {\"arc\": [...]}");
    }
  }
}

// The window's part without a window: contour and overload marks drawn plainly, no texts.
class ToolObserver : public wb::EmulationObserver {
 public:
  void DrawContour(avi::Dib& picture, const wb::PictureLayout& layout,
                   std::span<const wb::ContourSegment> contour, int penWidth) override {
    for (const auto& s : contour) {
      wb::DrawPlainLine(picture, layout.ToPixel(s.X1, s.Y1), layout.ToPixel(s.X2, s.Y2),
                        wb::bgr::kWhite, penWidth);
    }
  }
  void PaintOverloadMarks(avi::Dib& picture, std::span<const wb::PicturePoint> marks,
                          int size) override {
    for (const auto& m : marks) {
      wb::FillPlainEllipse(picture, m.X, m.Y, m.X + size - 1, m.Y + size - 1, wb::bgr::kRed);
    }
  }
  void ErrorBox(std::string_view text) override { messages.emplace_back(text); }
  void Log(std::string_view line) override { messages.emplace_back(line); }
  std::vector<std::string> messages;
};

int Emulate(Args args, std::ostream& out) {
  if (args.empty()) throw UsageError("expected a case file");
  std::string samplesPath, motionPath, picturePath;
  bool reference = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--reference") {
      reference = true;
    } else if ((a == "--samples" || a == "--motion" || a == "--picture") && i + 1 < args.size()) {
      (a == "--samples" ? samplesPath : a == "--motion" ? motionPath : picturePath) = args[++i];
    } else {
      throw UsageError("unknown option \"" + a + "\"");
    }
  }
  const json doc = ReadJsonFile(args[0]);

  Case c;
  if (doc.contains("pocket")) ReadPocket(doc["pocket"], c);
  if (doc.contains("setup")) ReadSetup(doc["setup"], c);
  if (doc.contains("run")) c.Run = doc["run"].get<std::string>();
  if (c.Run != "measure" && c.Run != "full" && c.Run != "passes") {
    throw std::runtime_error("run is \"measure\", \"full\" or \"passes\"");
  }
  if (doc.contains("picture")) {
    const json& p = doc["picture"];
    if (!p.is_array() || p.size() != 3)
      throw std::runtime_error("picture is [width, height, line height]");
    c.Picture = true;
    c.Width = p[0].get<std::int32_t>();
    c.Height = p[1].get<std::int32_t>();
    c.LineHeight = p[2].get<std::int32_t>();
  }

  auto operation = wb::NewOperation(&c.Pocket, 0);
  if (doc.contains("motions")) WriteMotions(doc["motions"], *operation);

  avi::Dib picture;
  wb::EmulationInput input;
  input.Contour = c.Contour;
  input.FloorRadius = c.Pocket.FloorRadius;
  input.Depth = c.Pocket.Depth;
  input.ToolD = c.Pocket.ToolD;
  input.ToolZ = c.Pocket.ToolZ;
  input.CutSpeed = c.Pocket.CutSpeed;
  input.Rapid = c.Pocket.Rapid;
  input.MaterialIndex = c.Pocket.MaterialIndex;
  input.Epsilon = c.Epsilon;
  input.ArraySize = c.ArraySize;
  input.ForceLimit = wb::ForceLimit(&c.Pocket, c.Limits, wb::kLimitSmaller).Limit;
  input.ToolLimitLine = wb::ForceLimit(&c.Pocket, c.Limits, wb::kLimitTool).Limit;
  input.SpindleLimitLine = wb::ForceLimit(&c.Pocket, c.Limits, wb::kLimitSpindle).Limit;
  input.ReferenceScan = reference;
  if (c.Picture) {
    input.Picture = &picture;
    input.PictureWidth = c.Width;
    input.PictureHeight = c.Height;
    input.LineHeight = c.LineHeight;
  }

  ToolObserver observer;
  wb::EmulationReport report;
  json passes = json::array();
  if (c.Run == "measure") {
    report = wb::EmulateCutting(*operation, input, false, {}, observer);
  } else if (c.Run == "full") {
    report = wb::EmulateCutting(*operation, input, false, {}, observer);
    if (report.Result > 0) {
      operation->ForceSampleStream->SetSize(report.Steps * wb::TForceSample::Size);
      wb::TForceDataItem1DArray rows(c.Protection ? report.Steps : 0);
      report = wb::EmulateCutting(*operation, input, true, rows, observer);
      operation->ForceSampleStream->Truncate();
    }
  } else {
    // The pipeline's passes without a window: one measure run, then up to three full
    // passes while the feed keeps being lowered.
    report = wb::EmulateCutting(*operation, input, false, {}, observer);
    if (report.Result > 0) {
      operation->ForceSampleStream->SetSize(report.Steps * wb::TForceSample::Size);
      wb::TForceDataItem1DArray rows(c.Protection ? report.Steps : 0);
      for (int pass = 1; pass <= 3; ++pass) {
        report = wb::EmulateCutting(*operation, input, true, rows, observer);
        passes.push_back({{"duration", operation->Duration},
                          {"maxForce", report.MaxForce},
                          {"status", operation->Status}});
        if (!(report.Result > 0 && (operation->Status & wb::OperationStatus::kFeedLowered))) break;
      }
      operation->ForceSampleStream->Truncate();
    }
  }

  json feeds = json::array();
  const wb::StreamSnapshot motion(*operation->MotionStream);
  wb::MotionReader reader(motion.Bytes());
  wb::MotionMove move;
  while (reader.Next(move)) feeds.push_back(move.Head.Feed);

  json result = {{"rc", report.Result},
                 {"length", report.PathLength},
                 {"time", report.Time},
                 {"steps", report.Steps},
                 {"status", operation->Status},
                 {"k", report.K},
                 {"nX", report.NX},
                 {"nY", report.NY},
                 {"offX", report.OffX},
                 {"offY", report.OffY},
                 {"zScale", report.ZScale},
                 {"nD", report.ToolCells},
                 {"C", report.Crescent},
                 {"w", report.HalfWindow},
                 {"Tz", report.ToothPeriod},
                 {"samples", report.Samples},
                 {"maxForce", report.MaxForce},
                 {"feeds", feeds},
                 {"messages", observer.messages}};
  if (c.Run == "passes") result["passes"] = passes;
  if (!report.Message.empty()) result["message"] = report.Message;

  if (!samplesPath.empty()) {
    const wb::StreamSnapshot samples(*operation->ForceSampleStream);
    WriteFileBytes(samplesPath, samples.Bytes());
  }
  if (!motionPath.empty()) WriteFileBytes(motionPath, motion.Bytes());
  if (!picturePath.empty()) WriteFileBytes(picturePath, picture.ToBmp());
  out << result.dump() << "\n";
  return report.Result < 0 ? 1 : 0;
}

const Registration kEmulate(
    "emulate", "CASE.json [--samples FILE] [--motion FILE] [--picture FILE] [--reference]",
    Emulate);

}  // namespace
}  // namespace wbtool
