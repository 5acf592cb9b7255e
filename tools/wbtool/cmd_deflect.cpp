// wbtool deflect CASE.json: the tool deflection and force spectrum of one case.
//
// Case keys (see case_file.h): the tool is the pocket's "ToolD", "ToolL", "ToolFL"; the
// analysis takes the setup keys of the window size, width and shift, the bands per decade,
// the window method, the frequency limits, the tool's Young modulus and the two
// resonances. The command's own keys: "samples" (a list of [Fx, Fy, t]) or "samplesFile"
// (12-byte force samples, a path relative to the case file). Result keys: "rc",
// "MaxDeflection", "windows", "message" (when there is one), "bandBase",
// "pointsPerDecade", "grid" (the spectrum grid stream as hex).
#include <cmath>
#include <limits>

#include "model/force_sample.h"
#include "simulation/deflection.h"
#include "simulation/spectrum_grid.h"
#include "simulation/spectrum_model.h"
#include "tools/wbtool/case_file.h"
#include "tools/wbtool/commands.h"

namespace wbtool {
namespace {

using nlohmann::json;

float SampleValue(const json& value, const std::string& key) {
  const double v = CaseNumber(value, key);
  if (std::fabs(v) > std::numeric_limits<float>::max()) {
    throw std::runtime_error(key + ": expected a number within single precision, got " +
                             value.dump());
  }
  return static_cast<float>(v);
}

std::vector<std::uint8_t> EncodeSamples(const json& samples) {
  if (!samples.is_array()) {
    throw std::runtime_error("samples: expected an array of [Fx, Fy, t], got " + samples.dump());
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(samples.size() * wb::TForceSample::Size);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const json& s = samples[i];
    const std::string key = "samples[" + std::to_string(i) + "]";
    if (!s.is_array() || s.size() != 3) {
      throw std::runtime_error(key + ": expected [Fx, Fy, t], got " + s.dump());
    }
    const auto record =
        wb::EncodeForceSample({SampleValue(s[0], key + "[0]"), SampleValue(s[1], key + "[1]"),
                               SampleValue(s[2], key + "[2]")});
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

std::vector<std::uint8_t> ReadSamples(const CaseFile& c) {
  if (c.Own.contains("samples") && c.Own.contains("samplesFile")) {
    throw std::runtime_error("samples and samplesFile: give one of the two");
  }
  if (c.Own.contains("samplesFile")) {
    const std::string name = CaseText(c.Own.at("samplesFile"), "samplesFile");
    return ReadRegularFile(c.Path.parent_path() / name, kMaxSamplesFileBytes);
  }
  if (c.Own.contains("samples")) return EncodeSamples(c.Own.at("samples"));
  return {};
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
  const CaseFile c = ReadCaseFile(a[0], {.OwnKeys = {"samples", "samplesFile"}});
  const std::vector<std::uint8_t> samples = ReadSamples(c);

  wb::DeflectionInput input = wb::DeflectionInputOf(c.Pocket, c.Setup);
  input.ForceSamples = samples;
  wb::Spectrogram spectrogram;
  wb::DeflectionObserver observer;
  const wb::DeflectionResult result = wb::CalcToolDeflection(input, spectrogram, observer);
  json answer = {{"rc", wb::StageResultCode(result.Code)},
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
