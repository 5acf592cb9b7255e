#pragma once
// The two built-in tables: strategies in tree order and work materials.
// Some names mix Latin letters into Cyrillic words (row 8's "c" of the strategies; the
// "B", "HB", "HRC" and "cл." of the materials). They are kept exactly as the program has
// always shown and stored them; tests check them by their code-page-1251 bytes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wb {

struct TPocketData;
struct TOperationData;

struct TOperationConst {
  std::int32_t Id;
  std::string_view Name;       // tree node text, logs, titles
  std::string_view ShortName;  // rating chart labels
  std::int32_t Code;           // 1..9 host strategies, -1..-3 neural ones
  std::int32_t HostParam1;
  std::int32_t HostParam2;
  std::int32_t HostParam3;
  std::int32_t HostMode;  // second argument of the tool-path callback
};

inline constexpr int kOperationCount = 9;
inline constexpr int kHostOperationCount = 6;  // rows 0..5 come from the host

inline constexpr std::array<TOperationConst, kOperationCount> OperationTable{{
    {0, "Зиг", "Зиг", 2, 1, 1, 2, 8},
    {1, "Зиг-Заг", "Зиг-Заг", 1, 1, 1, 2, 8},
    {2, "Смещение наружу", "Смещ. нар.", 4, 0, 2, 2, 8},
    {3, "Смещение внутрь", "Смещ. вн.", 4, 0, 2, 1, 6},
    {4, "Петля", "Петля", 7, 0, 1, 2, 8},
    {5, "Трохоида", "Трохоида", 9, 0, 1, 2, 8},
    {6, "Нейроспираль с лин. шагом", "Нейр. лин.", -1, 0, 0, 0, 8},
    {7, "Нейроспираль с нел. шагом", "Нейр. нел.", -2, 0, 0, 0, 8},
    {8, "Нейроcмещение", "Нейросм.", -3, 0, 0, 0, 8},
}};

struct TMaterialConst {
  std::string_view Name;
  double HB;              // Brinell hardness
  double Kc1;             // specific cutting force, N/mm²
  double Mc;              // exponent of the cutting-force law
  double CutSpeed;        // recommended cutting speed, m/min
  std::int32_t CutDepth;  // recommended axial depth, % of D
  std::int32_t CutStep;   // recommended radial step, % of D
};

inline constexpr int kMaterialCount = 17;

inline constexpr std::array<TMaterialConst, kMaterialCount> MaterialTable{{
    {"Сталь (НB125)", 125, 1500, 0.25, 265, 100, 40},
    {"Сталь (НB150)", 150, 1600, 0.25, 210, 100, 40},
    {"Сталь cл.лег.(НB175)", 175, 1700, 0.25, 185, 100, 35},
    {"Сталь cл.лег.(НB330)", 330, 2300, 0.25, 155, 100, 30},
    {"Сталь сильнолегиров.", 200, 1950, 0.25, 165, 100, 35},
    {"Сталь нерж. (НB200)", 200, 2000, 0.21, 100, 100, 30},
    {"Сталь нерж. (НB230)", 230, 2000, 0.21, 75, 100, 30},
    {"Сплав жаропрочный", 350, 2900, 0.25, 45, 100, 25},
    {"Титановый сплав", 350, 1400, 0.23, 65, 100, 40},
    {"Сталь кал. (HRC55)", 543, 4200, 0.25, 55, 100, 20},
    {"Сталь кал. (HRC63)", 562, 4250, 0.25, 40, 100, 20},
    {"Чугун ковк. (HB130)", 130, 800, 0.28, 205, 100, 60},
    {"Чугун ковк. (HB230)", 230, 900, 0.28, 155, 100, 55},
    {"Чугун глобул.(HB160)", 160, 900, 0.28, 245, 100, 60},
    {"Чугун глобул.(HB250)", 250, 1350, 0.28, 175, 100, 40},
    {"Чугун", 180, 900, 0.28, 180, 100, 55},
    {"Алюминиевый сплав", 90, 700, 0.25, 1000, 100, 60},
}};

// Rows by index; null outside the table, so no caller ever indexes it out of bounds.
const TOperationConst* FindOperationConst(std::int32_t index);
const TMaterialConst* FindMaterial(std::int32_t index);

// Look-ups that tolerate a null record or an index outside the table.
std::string GetOperationName(const TOperationData* operation);
std::string GetOperationShortName(const TOperationData* operation);
std::int32_t GetOperationHostMode(const TOperationData* operation);
// The material name with its first letter made small the way the code page does it
// (bit 0x20 of the first byte).
std::string GetMaterialName(const TPocketData* pocket);

}  // namespace wb
