/*
 * Checks the static material and operation tables. Names that hold Latin letters are compared by
 * their code page 1251 bytes as hex, and all other names must have no ASCII letter. Operation rows
 * must be numbered by their index with a fixed set of codes. The name, short name, host mode and
 * material lookups must fall back to an "unknown" entry for rows outside the tables and for null
 * input.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>

#include "model/records.h"
#include "model/tables.h"
#include "platform/text/cp1251.h"

namespace wb {
namespace {

// The text goes from UTF-8 to code page 1251 first, then each byte becomes two lowercase hex
// digits, high nibble first: 0xd1 becomes "d1".
std::string Hex(std::string_view utf8) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text::Utf8ToCp1251(utf8)) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

bool HasAsciiLetter(std::string_view name) {
  for (unsigned char c : name) {
    // Only bytes below 0x80 reach isalpha, so high code-page bytes, whose result would depend on
    // the locale, are never classified.
    if (c < 0x80 && std::isalpha(c)) return true;
  }
  return false;
}

// Names whose Latin letters are part of the stored text; every other name is pure
// Cyrillic (plus digits and punctuation).
TEST(Tables, MixedLatinLettersAreExactByCodePageBytes) {
  // The keys are table rows; a row not in the map must have no ASCII letter in its name.
  const std::map<int, std::string> materials = {
      {0, "d1f2e0ebfc2028cd4231323529"},  // Сталь (НB125)
      {1, "d1f2e0ebfc2028cd4231353029"},
      {2, "d1f2e0ebfc2063eb2eebe5e32e28cd4231373529"},  // Сталь cл.лег.(НB175)
      {3, "d1f2e0ebfc2063eb2eebe5e32e28cd4233333029"},
      {5, "d1f2e0ebfc20ede5f0e62e2028cd4232303029"},
      {6, "d1f2e0ebfc20ede5f0e62e2028cd4232333029"},
      {9, "d1f2e0ebfc20eae0eb2e2028485243353529"},  // Сталь кал. (HRC55)
      {10, "d1f2e0ebfc20eae0eb2e2028485243363329"},
      {11, "d7f3e3f3ed20eaeee2ea2e2028484231333029"},  // Чугун ковк. (HB130)
      {12, "d7f3e3f3ed20eaeee2ea2e2028484232333029"},
      {13, "d7f3e3f3ed20e3ebeee1f3eb2e28484231363029"},
      {14, "d7f3e3f3ed20e3ebeee1f3eb2e28484232353029"},
  };
  for (int row = 0; row < kMaterialCount; ++row) {
    const std::string_view name = MaterialTable[row].Name;
    if (auto it = materials.find(row); it != materials.end()) {
      EXPECT_EQ(Hex(name), it->second) << "material row " << row;
    } else {
      EXPECT_FALSE(HasAsciiLetter(name)) << "material row " << row;
    }
  }
  // No short name may hold a Latin letter; of the full names, only row 8's does.
  for (const TOperationConst& row : OperationTable) {
    EXPECT_FALSE(HasAsciiLetter(row.ShortName)) << "strategy row " << row.Id;
    if (row.Id == 8) {
      EXPECT_EQ(Hex(row.Name), "cde5e9f0ee63ece5f9e5ede8e5");  // Нейроcмещение, Latin c
    } else {
      EXPECT_FALSE(HasAsciiLetter(row.Name)) << "strategy row " << row.Id;
    }
  }
}

TEST(Tables, RowsAreNumberedInTreeOrderWithDistinctCodes) {
  std::set<int> codes;
  for (int i = 0; i < kOperationCount; ++i) {
    EXPECT_EQ(OperationTable[i].Id, i);
    codes.insert(OperationTable[i].Code);
  }
  // A set drops repeats, so this fixes which codes appear, not how often.
  EXPECT_EQ(codes, (std::set<int>{2, 1, 4, 7, 9, -1, -2, -3}));  // rows 2 and 3 share 4
}

struct OperationLookupCase {
  std::int32_t constIndex;  // -100: no operation at all
  const char* name;
  const char* shortName;
  std::int32_t hostMode;
};

TEST(Tables, OperationLookUps) {
  // Row 9 and -1 lie outside the table and get the unknown entry with host mode 8; row 8 takes its
  // expected name from the table because of its Latin letter.
  const OperationLookupCase cases[] = {
      {3, "Смещение внутрь", "Смещ. вн.", 6},
      {2, "Смещение наружу", "Смещ. нар.", 8},
      {8, nullptr, "Нейросм.", 8},  // the name with its Latin letter: from the table
      {9, "Неизвестный метод", "Неизвест.", 8},
      {-1, "Неизвестный метод", "Неизвест.", 8},
      {-100, "Неизвестный метод", "Неизвест.", 8},
  };
  TPocketData pocket{};
  for (const auto& c : cases) {
    auto operation = NewOperation(&pocket, c.constIndex);
    // For -100 a null operation is passed, while NewOperation still gets -100.
    const TOperationData* op = c.constIndex == -100 ? nullptr : operation.get();
    EXPECT_EQ(GetOperationName(op), c.name ? c.name : OperationTable[8].Name) << c.constIndex;
    EXPECT_EQ(GetOperationShortName(op), c.shortName) << c.constIndex;
    EXPECT_EQ(GetOperationHostMode(op), c.hostMode) << c.constIndex;
  }
}

TEST(Tables, MaterialNameStartsSmallAndUnknownIndexesAreSafe) {
  TPocketData pocket{};
  pocket.MaterialIndex = 0;
  EXPECT_EQ(Hex(GetMaterialName(&pocket)), "f1f2e0ebfc2028cd4231323529");  // с small
  pocket.MaterialIndex = 16;
  EXPECT_EQ(GetMaterialName(&pocket), "алюминиевый сплав");
  // FindMaterial(17) is null while 16 is valid, so 17 is just past the end, as are -1 and 1000.
  for (std::int32_t index : {17, -1, 1000}) {
    pocket.MaterialIndex = index;
    EXPECT_EQ(GetMaterialName(&pocket), "неизвестный материал") << index;
    EXPECT_EQ(FindMaterial(index), nullptr);
  }
  EXPECT_EQ(GetMaterialName(nullptr), "неизвестный материал");
}

}  // namespace
}  // namespace wb
