/*
 * Maps pocket field names to member pointers through one table, kFields. The table is built by
 * WB_FIELD from each member's own identifier, so a name and its member always agree.
 * SetPocketField finds an entry by name and assigns through std::visit with a range check for
 * integer fields. PocketFieldValues reads every entry back as a double, in table order.
 */
#include "model/pocket_fields.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

namespace wb {
namespace {

using Member =
    std::variant<double TPocketData::*, std::int32_t TPocketData::*, std::uint32_t TPocketData::*>;

struct NamedField {
  std::string_view Name;
  Member Field;
};

// #name turns the member's identifier into the string, so "ToolD" pairs with &TPocketData::ToolD.
#define WB_FIELD(name) \
  NamedField { #name, &TPocketData::name }
const NamedField kFields[] = {
    WB_FIELD(Flags),
    WB_FIELD(FeatureTag),
    WB_FIELD(Kind),
    WB_FIELD(Area),
    WB_FIELD(Depth),
    WB_FIELD(CornerRadius),
    WB_FIELD(FloorRadius),
    WB_FIELD(TaperAngle),
    WB_FIELD(FloorFaceTag),
    WB_FIELD(OperationTag),
    WB_FIELD(ToolTag),
    WB_FIELD(GeometryTag),
    WB_FIELD(ToolD),
    WB_FIELD(ToolL),
    WB_FIELD(ToolFL),
    WB_FIELD(ToolR1),
    WB_FIELD(ToolZ),
    WB_FIELD(CutSpeedAuto),
    WB_FIELD(CutSpeed),
    WB_FIELD(ToothFeedAuto),
    WB_FIELD(ToothFeed),
    WB_FIELD(TableFeed),
    WB_FIELD(CutDepthAuto),
    WB_FIELD(CutDepth),
    WB_FIELD(CutStepAuto),
    WB_FIELD(CutStep),
    WB_FIELD(SafetyDistanceAuto),
    WB_FIELD(SafetyDistance),
    WB_FIELD(EngagesTypeAuto),
    WB_FIELD(EngagesType),
    WB_FIELD(EngagesAngle),
    WB_FIELD(EngagesSpiral),
    WB_FIELD(FilletsTypeAuto),
    WB_FIELD(FilletsType),
    WB_FIELD(FilletsRadius),
    WB_FIELD(MaterialIndex),
    WB_FIELD(Rapid),
    WB_FIELD(SpindelResonance),
    WB_FIELD(SpindelFreq),
    WB_FIELD(SpindelFrict),
    WB_FIELD(BlankResonance),
    WB_FIELD(BlankFreq),
    WB_FIELD(BlankFrict),
    WB_FIELD(ToolMaterialYoung),
};
#undef WB_FIELD

template <typename T>
bool Assign(T& field, double value) {
  if constexpr (std::is_floating_point_v<T>) {
    // Double fields take any value, including NaN and infinities.
    field = value;
    return true;
  } else {
    // Examples: 3.5 fails the whole-number test, −1 is below a uint32 field's minimum, and
    // 2147483648 is above an int32 field's maximum. NaN fails the first test, and ±infinity fails
    // the range tests.
    if (value != std::trunc(value) || value < double(std::numeric_limits<T>::min()) ||
        value > double(std::numeric_limits<T>::max())) {
      return false;
    }
    field = static_cast<T>(value);
    return true;
  }
}

}  // namespace

std::string SetPocketField(TPocketData& pocket, std::string_view name, double value) {
  for (const NamedField& f : kFields) {
    // The search is linear, and the first entry with a matching name decides. Names are unique
    // because they are member identifiers.
    if (f.Name != name) continue;
    const bool set =
        std::visit([&](auto member) { return Assign(pocket.*member, value); }, f.Field);
    // An empty string means the field was set.
    return set ? "" : "pocket field \"" + std::string(name) + "\" takes a whole number";
  }
  return "unknown pocket field \"" + std::string(name) + "\"";
}

}  // namespace wb

namespace wb {

std::vector<std::pair<std::string_view, double>> PocketFieldValues(const TPocketData& pocket) {
  std::vector<std::pair<std::string_view, double>> values;
  for (const NamedField& f : kFields) {
    values.emplace_back(
        f.Name,
        std::visit([&](auto member) { return static_cast<double>(pocket.*member); }, f.Field));
  }
  return values;
}

}  // namespace wb
