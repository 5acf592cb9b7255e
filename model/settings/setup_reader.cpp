/*
 * Builds a SetupSnapshot by asking a caller's function for each snapshot key's stored value, in
 * read order. Three keys fall back to their defaults when their value is unusable, and each value
 * is then stored as its key's type.
 */
#include "model/settings/setup_reader.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/text/loose_number.h"

namespace wb {

bool EnginesTakeDefault(const SettingKey& key) {
  static constexpr std::array<std::string_view, 3> kKeys{
      "DynamicWindowWidth", "DynamicWindowShiftStep", "PeriodogrammWindowMethod"};
  for (std::string_view k : kKeys) {
    if (key.Key == k) return true;
  }
  return false;
}

SetupSnapshot SetupSnapshotOf(const std::function<double(const SettingKey&)>& value) {
  SetupSnapshot setup;
  for (const SettingKey* key : SetupSnapshotKeys()) {
    double v = value(*key);
    if (EnginesTakeDefault(*key)) {
      // A real must be positive and an integer must be non-negative: a DynamicWindowWidth of 0
      // becomes its default 2.0, and a PeriodogrammWindowMethod of −1 becomes 0.
      const bool usable = key->Type == SettingType::kReal ? text::IsPositiveValue(v) : v >= 0;
      if (!usable) v = key->Default;
    }
    switch (key->Type) {
      case SettingType::kBoolean:
        SetSetupValue(setup, key->Key, v != 0);
        break;
      case SettingType::kInteger:
        SetSetupValue(setup, key->Key, static_cast<std::int32_t>(v));
        break;
      case SettingType::kReal:
        SetSetupValue(setup, key->Key, v);
        break;
    }
  }
  return setup;
}

}  // namespace wb
