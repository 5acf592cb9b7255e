/*
 * Links each SetupSnapshot member to its settings key by name, through a table of pointers to
 * members held in a variant whose alternative index gives the type (0 bool, 1 std::int32_t, 2
 * double). The constructor fills members from the key table's defaults. SetSetupValue and
 * SetupValue reach a member by key through the same table. CheckedKeys verifies once that each
 * member has a key of matching type, and sorts those keys into read order for SetupSnapshotKeys.
 */
#include "model/settings/setup_snapshot.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace wb {
namespace {

using Member =
    std::variant<bool SetupSnapshot::*, std::int32_t SetupSnapshot::*, double SetupSnapshot::*>;

struct Binding {
  std::string_view Key;
  Member Where;
};

// The # operator turns the member name into the key string, so a member's key always matches its
// name.
#define WB_SETUP(name) \
  Binding { #name, &SetupSnapshot::name }
// The member names are the keys themselves.
const std::array kMembers{
    WB_SETUP(ErrorOfApproximation),
    WB_SETUP(EmulationArraySize),
    WB_SETUP(NeuralNetLayer1Size),
    WB_SETUP(NeuralNetLayer2Size),
    WB_SETUP(EnableOverloadProtection),
    WB_SETUP(EnableSynapSpiralVariableStepStrategy),
    WB_SETUP(NeuralNetRunningVisualization),
    WB_SETUP(SynapExtremumLineVisualization),
    WB_SETUP(SynapFullExtremumLineVisualization),
    WB_SETUP(SynapSpiralVisualization),
    WB_SETUP(SynapWaveExpantionVisualization),
    WB_SETUP(SynapConnectingVisualization),
    WB_SETUP(DynamicWindowWidth),
    WB_SETUP(DynamicWindowSize),
    WB_SETUP(DynamicWindowShiftStep),
    WB_SETUP(MinimalFrequencyAutoSet),
    WB_SETUP(MinimalFrequency),
    WB_SETUP(MaximalFrequencyAutoSet),
    WB_SETUP(MaximalFrequency),
    WB_SETUP(LogarithmicSpectrStep),
    WB_SETUP(PeriodogrammWindowMethod),
    WB_SETUP(SpindelPower),
    WB_SETUP(SpindelSpindelEfficiency),
    WB_SETUP(EnableSpindelResonance),
    WB_SETUP(SpindelResonaceFrequency),
    WB_SETUP(SpindelResonaceFriction),
    WB_SETUP(EnableBlankResonance),
    WB_SETUP(BlankResonaceFrequency),
    WB_SETUP(BlankResonaceFriction),
    WB_SETUP(ToolMaterialYoungModulus),
    WB_SETUP(ToolMaterialLimitStress),
    WB_SETUP(AnimationEnabled),
};
#undef WB_SETUP

// These indices must follow the order of Member's alternatives: kReal gives 2, which is double
// SetupSnapshot::*. The final return is reached only for a value outside the enum's three cases.
constexpr std::size_t IndexOf(SettingType type) {
  switch (type) {
    case SettingType::kBoolean:
      return 0;
    case SettingType::kInteger:
      return 1;
    case SettingType::kReal:
      return 2;
  }
  return 0;
}

const Binding* FindMember(std::string_view key) {
  for (const Binding& b : kMembers) {
    if (b.Key == key) return &b;
  }
  return nullptr;
}

// Every member is a key of the table with the member's type; checked once, at first use.
const std::array<const SettingKey*, kMembers.size()>& CheckedKeys() {
  static const auto keys = [] {
    std::array<const SettingKey*, kMembers.size()> k{};
    for (std::size_t i = 0; i < kMembers.size(); ++i) {
      k[i] = FindSettingKey(kMembers[i].Key);
      // A member with no row, or one whose type differs from its key's (a double member on a
      // kInteger key, for example), throws on the first call.
      if (!k[i] || IndexOf(k[i]->Type) != kMembers[i].Where.index()) {
        throw std::logic_error("setup member without its key: " + std::string(kMembers[i].Key));
      }
    }
    // kMembers is grouped by subject, not by table order; sorting by Number puts
    // ErrorOfApproximation (3) first and AnimationEnabled (69) last.
    std::sort(k.begin(), k.end(), [](auto* a, auto* b) { return a->Number < b->Number; });
    return k;
  }();
  return keys;
}

}  // namespace

SetupSnapshot::SetupSnapshot() {
  for (const Binding& b : kMembers) {
    const SettingKey& key = *FindSettingKey(b.Key);
    // The visitor is chosen by the type of the member pointer: bool takes Default != 0,
    // std::int32_t the truncated default, and double the raw default.
    std::visit(
        [&](auto member) {
          using V = std::remove_reference_t<decltype(this->*member)>;
          if constexpr (std::is_same_v<V, bool>) {
            this->*member = DefaultBoolean(key);
          } else if constexpr (std::is_same_v<V, std::int32_t>) {
            this->*member = DefaultInteger(key);
          } else {
            this->*member = key.Default;
          }
        },
        b.Where);
  }
}

std::span<const SettingKey* const> SetupSnapshotKeys() { return CheckedKeys(); }

std::string SetSetupValue(SetupSnapshot& setup, std::string_view key, SettingValue value) {
  // Running the check before any write makes a broken member table throw here, even if
  // SetupSnapshotKeys is never called.
  CheckedKeys();
  const Binding* b = FindMember(key);
  if (!b) return "\"" + std::string(key) + "\" is not a setup key the engines read";
  // An int32_t value of 5 for ErrorOfApproximation (index 2) returns "takes a number" and leaves
  // the member unchanged.
  if (b->Where.index() != value.index()) {
    static constexpr const char* kTypes[] = {"a Boolean", "an integer", "a number"};
    return "\"" + std::string(key) + "\" takes " + kTypes[b->Where.index()];
  }
  std::visit(
      [&](auto member) {
        using V = std::remove_reference_t<decltype(setup.*member)>;
        // std::get cannot throw here, because the alternative's index was matched above.
        setup.*member = std::get<V>(value);
      },
      b->Where);
  return "";
}

SettingValue SetupValue(const SetupSnapshot& setup, std::string_view key) {
  const Binding* b = FindMember(key);
  // An unknown key throws here, whereas SetSetupValue returns a message for it.
  if (!b) throw std::invalid_argument("\"" + std::string(key) + "\" is not a setup key");
  return std::visit([&](auto member) -> SettingValue { return setup.*member; }, b->Where);
}

}  // namespace wb
