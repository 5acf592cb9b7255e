/*
 * Reads a JSON case into a NeuralInput. ReadNeuralCase resets the input, then handles each
 * top-level key in turn: pocket fields go through SetPocketField by name, contour segments are
 * appended, and switches are set through a table of member pointers. Any parse, type or validation
 * exception is caught and turned into an error message with a false result.
 */
#include "neural/neural_case.h"

#include <map>
#include <nlohmann/json.hpp>

#include "core/model/pocket_fields.h"

namespace wb {
namespace {

using nlohmann::json;

// A pocket field by its name; integer fields take whole numbers only.
void ReadPocketField(TPocketData& pocket, const std::string& name, const json& value) {
  // A non-number is rejected before get<double>. A non-empty string from SetPocketField counts as
  // its error.
  if (!value.is_number()) throw std::runtime_error("pocket field \"" + name + "\" is not a number");
  if (const std::string error = SetPocketField(pocket, name, value.get<double>()); !error.empty()) {
    throw std::runtime_error(error);
  }
}

// With the transparent comparator, names can be looked up without building a key of a different
// type. Each switch the case accepts must have an entry here.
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
  // Absent keys keep their defaults. After a failure the input may be partly filled, so only a
  // true result means it is complete.
  input = NeuralInput{};
  try {
    const json root = json::parse(text);
    if (!root.is_object()) throw std::runtime_error("the case is not an object");
    for (const auto& [key, value] : root.items()) {
      if (key == "Code") {
        // A value of the wrong type throws a json exception, which the handler below reports like
        // any other error.
        input.Code = value.get<std::int32_t>();
      } else if (key == "Pocket") {
        for (const auto& [name, v] : value.items()) ReadPocketField(input.Pocket, name, v);
      } else if (key == "Contour") {
        // Each segment must be exactly six numbers, in the order X, Y, Z, EndX, EndY, EndZ.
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
          // This assigns through the member pointer, so the table alone decides which field a name
          // sets.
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
