// wbtool deflect CASE.json: the tool deflection and force spectrum of one case.
//
// Case keys: "samples" (a list of [Fx, Fy, t]) or "samplesFile" (12-byte force samples, a
// path relative to the case file), "tool" {"D", "L", "FL", "E"}, "spindle" and "blank"
// {"on", "freq", "frict"}, "N", "width", "shift", "bandsPerDecade", "window", "fmin" and
// "fmax" (null or missing: automatic). Result keys: "rc", "MaxDeflection", "windows",
// "message" (when there is one), "bandBase", "pointsPerDecade", "grid" (the spectrum grid
// stream as hex).
#include <filesystem>

#include "core/model/force_sample.h"
#include "simulation/deflection.h"
#include "simulation/spectrum_grid.h"
#include "simulation/spectrum_model.h"
#include "tools/wbtool/commands.h"

namespace wbtool {
namespace {

using nlohmann::json;

std::vector<std::uint8_t> EncodeSamples(const json& samples) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(samples.size() * wb::TForceSample::Size);
  for (const json& s : samples) {
    if (!s.is_array() || s.size() != 3) throw std::runtime_error("a sample is [Fx, Fy, t]");
    const auto record =
        wb::EncodeForceSample({s[0].get<float>(), s[1].get<float>(), s[2].get<float>()});
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

wb::Resonance ReadResonance(const json& c, const char* key) {
  wb::Resonance r;
  if (!c.contains(key)) return r;
  const json& j = c.at(key);
  r.On = j.value("on", false);
  r.Freq = j.value("freq", 0.0);
  r.Frict = j.value("frict", 0.0);
  return r;
}

// A band limit: a number, or null (or missing) for automatic.
void ReadLimit(const json& c, const char* key, double& value, bool& automatic) {
  automatic = !c.contains(key) || c.at(key).is_null();
  if (!automatic) value = c.at(key).get<double>();
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * bytes.size());
  for (std::uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

const Registration kDeflect("deflect", "CASE.json", [](Args a, std::ostream& out) {
  ExpectArgs(a, 1);
  const std::filesystem::path casePath(a[0]);
  const json c = ReadJsonFile(casePath);

  std::vector<std::uint8_t> samples;
  if (c.contains("samplesFile")) {
    samples = ReadFileBytes(casePath.parent_path() / c.at("samplesFile").get<std::string>());
  } else if (c.contains("samples")) {
    samples = EncodeSamples(c.at("samples"));
  }

  wb::DeflectionInput input;
  input.ForceSamples = samples;
  if (c.contains("tool")) {
    const json& tool = c.at("tool");
    input.ToolD = tool.value("D", 0.0);
    input.ToolL = tool.value("L", 0.0);
    input.ToolFL = tool.value("FL", 0.0);
    input.ToolYoung = tool.value("E", 0.0);
  }
  input.Spindle = ReadResonance(c, "spindle");
  input.Blank = ReadResonance(c, "blank");
  wb::DeflectionSettings& settings = input.Settings;
  settings.N = c.value("N", 2048);
  settings.Dt = c.value("width", 2.0) / settings.N;
  settings.Shift = c.value("shift", 1.0);
  settings.WindowMethod = c.value("window", 0);
  settings.Bands.PointsPerDecade = c.value("bandsPerDecade", 128);
  ReadLimit(c, "fmin", settings.Bands.MinFreq, settings.Bands.MinFreqAuto);
  ReadLimit(c, "fmax", settings.Bands.MaxFreq, settings.Bands.MaxFreqAuto);

  wb::Spectrogram spectrogram;
  wb::DeflectionObserver observer;
  const wb::DeflectionResult result = wb::CalcToolDeflection(input, spectrogram, observer);
  json answer = {{"rc", result.Code},
                 {"MaxDeflection", result.MaxDeflection},
                 {"windows", result.Windows},
                 {"bandBase", spectrogram.BandBase()},
                 {"pointsPerDecade", spectrogram.PointsPerDecade()},
                 {"grid", Hex(wb::EncodeSpectrumGrid(spectrogram))}};
  if (!result.Message.empty()) answer["message"] = result.Message;
  out << answer.dump() << "\n";
  return 0;
});

}  // namespace
}  // namespace wbtool
