#include "neural/neural_case.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>

namespace wb {
namespace {

using nlohmann::json;

template <class T>
std::function<void(TPocketData&, const json&)> Field(T TPocketData::*member) {
  return [member](TPocketData& pocket, const json& value) { pocket.*member = value.get<T>(); };
}

const std::map<std::string, std::function<void(TPocketData&, const json&)>, std::less<>>&
PocketFields() {
  static const std::map<std::string, std::function<void(TPocketData&, const json&)>, std::less<>>
      fields = {
          {"Flags", Field(&TPocketData::Flags)},
          {"FeatureTag", Field(&TPocketData::FeatureTag)},
          {"Kind", Field(&TPocketData::Kind)},
          {"Area", Field(&TPocketData::Area)},
          {"Depth", Field(&TPocketData::Depth)},
          {"CornerRadius", Field(&TPocketData::CornerRadius)},
          {"FloorRadius", Field(&TPocketData::FloorRadius)},
          {"TaperAngle", Field(&TPocketData::TaperAngle)},
          {"ToolD", Field(&TPocketData::ToolD)},
          {"ToolL", Field(&TPocketData::ToolL)},
          {"ToolFL", Field(&TPocketData::ToolFL)},
          {"ToolR1", Field(&TPocketData::ToolR1)},
          {"ToolZ", Field(&TPocketData::ToolZ)},
          {"CutSpeed", Field(&TPocketData::CutSpeed)},
          {"ToothFeed", Field(&TPocketData::ToothFeed)},
          {"TableFeed", Field(&TPocketData::TableFeed)},
          {"CutDepth", Field(&TPocketData::CutDepth)},
          {"CutStep", Field(&TPocketData::CutStep)},
          {"SafetyDistance", Field(&TPocketData::SafetyDistance)},
          {"EngagesType", Field(&TPocketData::EngagesType)},
          {"EngagesAngle", Field(&TPocketData::EngagesAngle)},
          {"EngagesSpiral", Field(&TPocketData::EngagesSpiral)},
          {"FilletsType", Field(&TPocketData::FilletsType)},
          {"FilletsRadius", Field(&TPocketData::FilletsRadius)},
          {"MaterialIndex", Field(&TPocketData::MaterialIndex)},
          {"Rapid", Field(&TPocketData::Rapid)},
      };
  return fields;
}

const std::map<std::string, bool NeuralSwitches::*, std::less<>> kSwitches = {
    {"SynapVisualizationCheck", &NeuralSwitches::SynapVisualizationCheck},
    {"SynapExtremumVisualizationCheck", &NeuralSwitches::SynapExtremumVisualizationCheck},
    {"SynapFullExtremumVisualizationCheck", &NeuralSwitches::SynapFullExtremumVisualizationCheck},
    {"AnimationCheck", &NeuralSwitches::AnimationCheck},
    {"SynapSpiralVisualizationCheck", &NeuralSwitches::SynapSpiralVisualizationCheck},
    {"SynapConnectingVisualizationCheck", &NeuralSwitches::SynapConnectingVisualizationCheck},
    {"SynapWaveExpansionVisualizationCheck", &NeuralSwitches::SynapWaveExpansionVisualizationCheck},
};

}  // namespace

bool ReadNeuralCase(std::string_view text, NeuralInput& input, std::string& error) {
  input = NeuralInput{};
  try {
    const json root = json::parse(text);
    if (!root.is_object()) throw std::runtime_error("the case is not an object");
    for (const auto& [key, value] : root.items()) {
      if (key == "Code") {
        input.Code = value.get<std::int32_t>();
      } else if (key == "Pocket") {
        for (const auto& [name, v] : value.items()) {
          const auto field = PocketFields().find(name);
          if (field == PocketFields().end()) {
            throw std::runtime_error("unknown pocket field \"" + name + "\"");
          }
          field->second(input.Pocket, v);
        }
      } else if (key == "Contour") {
        for (const json& s : value) {
          if (!s.is_array() || s.size() != 6) {
            throw std::runtime_error("a contour segment is six numbers");
          }
          input.Contour.push_back({s[0].get<double>(), s[1].get<double>(), s[2].get<double>(),
                                   s[3].get<double>(), s[4].get<double>(), s[5].get<double>()});
        }
      } else if (key == "Layer1SizeIndex") {
        input.Layer1SizeIndex = value.get<std::int32_t>();
      } else if (key == "Layer2SizeIndex") {
        input.Layer2SizeIndex = value.get<std::int32_t>();
      } else if (key == "Epsilon") {
        input.Epsilon = value.get<double>();
      } else if (key == "SynapSpiral2Check") {
        input.SynapSpiral2Check = value.get<bool>();
      } else if (key == "SolverThreads") {
        input.SolverThreads = value.get<int>();
      } else if (key == "Switches") {
        for (const auto& [name, v] : value.items()) {
          const auto field = kSwitches.find(name);
          if (field == kSwitches.end()) {
            throw std::runtime_error("unknown switch \"" + name + "\"");
          }
          input.Switches.*(field->second) = v.get<bool>();
        }
      } else {
        throw std::runtime_error("unknown key \"" + key + "\"");
      }
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace wb
