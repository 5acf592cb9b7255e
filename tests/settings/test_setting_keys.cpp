/*
 * Checks the settings key table. The read order holds 70 unique keys across two sections, each
 * found by its exact name. The write order is a permutation of the same keys that departs from
 * reading in three blocks. The setup snapshot starts from the table defaults and accepts a value
 * by key only when the value's type matches the key's type.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/settings/setting_keys.h"
#include "model/settings/setup_snapshot.h"

namespace wb {
namespace {

TEST(SettingKeys, ReadOrderHoldsEveryKeyOnceWithItsDefault) {
  const auto keys = SettingKeysInReadOrder();
  // 70 is the whole table; changing the table means changing this count and the write-order test
  // as well.
  ASSERT_EQ(keys.size(), 70u);
  std::set<std::string_view> names;
  for (const SettingKey& k : keys) {
    EXPECT_TRUE(names.insert(k.Key).second) << k.Key;
    EXPECT_TRUE(k.Section == "Main" || k.Section == "CuttingParameters") << k.Key;
    // The lookup must return the very entry listed in read order, compared by address.
    EXPECT_EQ(FindSettingKey(k.Key), &k);
  }
  struct Row {
    int number;
    std::string_view section, key;
    SettingType type;
    double value;
  };
  // The first start's values a user sees on the Setup page, and the block edges.
  const Row rows[] = {
      {1, "Main", "MainWindowSize", SettingType::kInteger, 0},
      {3, "Main", "ErrorOfApproximation", SettingType::kReal, 0.1},
      {4, "Main", "EmulationArraySize", SettingType::kInteger, 1},
      {5, "Main", "NeuralNetLayer1Size", SettingType::kInteger, 2},
      {6, "Main", "NeuralNetLayer2Size", SettingType::kInteger, 1},
      {25, "Main", "SynapWaveExpantionVisualization", SettingType::kBoolean, 0},
      {28, "Main", "DynamicWindowSize", SettingType::kInteger, 2048},
      {34, "Main", "LogarithmicSpectrStep", SettingType::kInteger, 128},
      {36, "Main", "SpectrGammaType", SettingType::kInteger, 1},
      {38, "CuttingParameters", "RapidFeed", SettingType::kReal, 15000},
      {41, "CuttingParameters", "SpindelSpindelEfficiency", SettingType::kInteger, 85},
      {43, "CuttingParameters", "SpindelResonaceFrequency", SettingType::kReal, 53.8},
      {65, "CuttingParameters", "EnableFilletsAutoRecommendation", SettingType::kBoolean, 1},
      {66, "Main", "CNCAxisEnabled", SettingType::kBoolean, 1},
      {70, "Main", "ChartFitEnabled", SettingType::kBoolean, 0},
  };
  for (const Row& r : rows) {
    // Numbers start at 1, so row n sits at index n - 1; for example, RapidFeed, number 38, is
    // keys[37].
    const SettingKey& k = keys[r.number - 1];
    EXPECT_EQ(k.Key, r.key);
    EXPECT_EQ(k.Number, r.number);
    EXPECT_EQ(k.Section, r.section) << r.key;
    EXPECT_EQ(k.Type, r.type) << r.key;
    // Defaults are stored as doubles, so Booleans are compared as 0 or 1.
    EXPECT_EQ(k.Default, r.value) << r.key;
  }
  // Lookup is case-sensitive: the lower-case spelling finds nothing.
  EXPECT_EQ(FindSettingKey("errorofapproximation"), nullptr);
}

TEST(SettingKeys, WriteOrderDiffersFromReadingInItsThreeBlocks) {
  const auto order = SettingKeysInWriteOrder();
  ASSERT_EQ(order.size(), 70u);
  // Seventy distinct pointers among 70 entries means no key repeats, so the write order is a
  // permutation of the table.
  std::set<const SettingKey*> seen(order.begin(), order.end());
  EXPECT_EQ(seen.size(), 70u);
  std::vector<std::string_view> names;
  for (const SettingKey* k : order) names.push_back(k->Key);
  // The first twelve keys, the middle block from index 50 to 62, and the last five pin down where
  // writing departs from reading.
  const std::vector<std::string_view> head(names.begin(), names.begin() + 12);
  EXPECT_EQ(head, (std::vector<std::string_view>{
                      "MainWindowSize", "DetailOfCalculation", "ErrorOfApproximation",
                      "EmulationArraySize", "NeuralNetLayer1Size", "NeuralNetLayer2Size", "NoSound",
                      "NeuralNetRunningVisualization", "ToolPathVisualization",
                      "EnableOverloadProtection", "EmulationVisualization",
                      "FrequencyAnalysisVisualization"}));
  EXPECT_EQ(names[50], "EnableCuttingSpeedAutoRecommendation");
  EXPECT_EQ(names[51], "CuttingSpeedRecommendationValue");
  EXPECT_EQ(names[58], "EnableEngagesAutoRecommendation");
  EXPECT_EQ(names[62], "EnableFilletsAutoRecommendation");
  const std::vector<std::string_view> tail(names.end() - 5, names.end());
  EXPECT_EQ(tail, (std::vector<std::string_view>{"CNCAxisEnabled", "AnimationEnabled",
                                                 "AnimationColorsDepth", "AnimationAreaType",
                                                 "ChartFitEnabled"}));
}

TEST(SetupSnapshot, StartsFromTheTableDefaults) {
  const SetupSnapshot setup;
  ASSERT_FALSE(SetupSnapshotKeys().empty());
  for (const SettingKey* k : SetupSnapshotKeys()) {
    const SettingValue v = SetupValue(setup, k->Key);
    // std::visit turns whichever alternative the value holds, integer, real or Boolean, into a
    // double for comparison with the table default.
    const double asNumber = std::visit([](auto x) { return static_cast<double>(x); }, v);
    EXPECT_EQ(asNumber, k->Default) << k->Key;
  }
  EXPECT_EQ(setup.DynamicWindowSize, 2048);
  EXPECT_TRUE(setup.EnableOverloadProtection);
  EXPECT_EQ(setup.ErrorOfApproximation, 0.1);
}

TEST(SetupSnapshot, SetsAValueByKeyOnlyWithTheKeysType) {
  SetupSnapshot setup;
  // An empty string means the value was accepted; otherwise the string is a message naming the key
  // and the rule it broke.
  EXPECT_EQ(SetSetupValue(setup, "DynamicWindowSize", std::int32_t{4096}), "");
  EXPECT_EQ(setup.DynamicWindowSize, 4096);
  EXPECT_EQ(SetSetupValue(setup, "ToolMaterialLimitStress", 0.0), "");
  EXPECT_EQ(setup.ToolMaterialLimitStress, 0.0);
  EXPECT_EQ(SetSetupValue(setup, "EnableBlankResonance", false), "");
  EXPECT_FALSE(setup.EnableBlankResonance);

  // A real for an integer key, or an integer for a Boolean key, is refused by type with no
  // conversion, and a key outside the snapshot is refused by name.
  EXPECT_EQ(SetSetupValue(setup, "DynamicWindowSize", 4096.0),
            "\"DynamicWindowSize\" takes an integer");
  EXPECT_EQ(SetSetupValue(setup, "EnableBlankResonance", std::int32_t{1}),
            "\"EnableBlankResonance\" takes a Boolean");
  EXPECT_EQ(SetSetupValue(setup, "MainWindowSize", std::int32_t{1}),
            "\"MainWindowSize\" is not a setup key the engines read");
  // The refused calls left the earlier 4096 in place.
  EXPECT_EQ(setup.DynamicWindowSize, 4096);
}

}  // namespace
}  // namespace wb
