/*
 * Constant Russian texts for the pocket tree's start key and calculation entries, the part totals
 * line, the force chart legends and the rating and spectrum chart titles. Several are printf-style
 * formats whose fields a caller must fill in the order given. The rating titles come in pieces
 * that end with an opening bracket or quote and begin with the closing one, so the pocket and
 * strategy names go between them. Every text is a constexpr string_view over a literal, so it can
 * be held anywhere without copying.
 */
#pragma once
// The texts of the result browser and the rating chart, as the window shows them.

#include <string_view>

namespace wb::result_texts {

// What a node of the pocket tree stands for.
enum class NodeKind { kPocket, kPart, kStrategy };

// The start key and the calculation entries for one kind of node and one detail.
struct StartTexts {
  // The recalc pair says "recalculate" and the first pair says "calculate"; in detail 0 of every
  // kind both hints are the same text.
  std::string_view recalcCaption, recalcHint, firstCaption, firstHint;
};

// [kind][detail]: detail 0 full calculation, 1 tool path, 2 cutting force, 3 deflection.
inline constexpr StartTexts kStart[3][4] = {
    {
        {"Пересчитать карман", "Удалить старые значения и начать полный расчет кармана",
         "Рассчитать карман", "Удалить старые значения и начать полный расчет кармана"},
        {"Пересчитать траектории кармана", "Начать перерасчет траекторий кармана",
         "Рассчитать траектории кармана", "Начать расчет траекторий кармана"},
        {"Пересчитать силы резания кармана", "Начать перерасчет сил резания для траекторий кармана",
         "Рассчитать силы резания кармана", "Начать расчет сил резания для траекторий кармана"},
        {"Пересчитать прогибы кармана",
         "Начать перерасчет значений прогиба инструмента для траекторий кармана",
         "Рассчитать прогибы кармана",
         "Начать расчет значений прогиба инструмента для траекторий кармана"},
    },
    {
        {"Пересчитать деталь", "Удалить старые значения и начать полный расчет детали",
         "Рассчитать деталь", "Удалить старые значения и начать полный расчет детали"},
        {"Пересчитать траектории детали", "Начать перерасчет траекторий всех карманов детали",
         "Рассчитать траектории детали", "Начать расчет траекторий всех карманов детали"},
        {"Пересчитать силы резания детали",
         "Начать перерасчет сил резания для траекторий всех карманов детали",
         "Рассчитать силы резания детали",
         "Начать расчет сил резания для траекторий всех карманов детали"},
        {"Пересчитать прогибы детали",
         "Начать перерасчет значений прогиба инструмента для траекторий всех карманов детали",
         "Рассчитать прогибы детали",
         "Начать расчет значений прогиба инструмента для траекторий всех карманов детали"},
    },
    {
        {"Пересчитать метод",
         "Удалить старые значения и начать полный расчет метода обработки кармана",
         "Рассчитать метод",
         "Удалить старые значения и начать полный расчет метода обработки кармана"},
        {"Пересчитать траекторию метода", "Начать перерасчет траектории метода обработки кармана",
         "Рассчитать траекторию метода", "Начать расчет траектории метода обработки кармана"},
        {"Пересчитать силу резания метода",
         "Начать перерасчет силы резания для метода обработки кармана",
         "Рассчитать силу резания метода",
         "Начать расчет силы резания для метода обработки кармана"},
        {"Пересчитать прогиб для метода",
         "Начать перерасчет значений прогиба инструмента для метода обработки кармана",
         "Рассчитать прогиб для метода",
         "Начать расчет значений прогиба инструмента для метода обработки кармана"},
    },
};
// The one entry of the detail list that differs from the start key.
inline constexpr std::string_view kPartForceRecalcEntry = "пересчитать силы резания детали";

// Two %.1f fields, total pocket area in square centimetres and then total volume in cubic
// centimetres; the arguments must come in that order.
inline constexpr std::string_view kPartTotals =
    "Суммарная площадь карманов: %.1f см кв., суммарный объем: %.1f см куб.";

// Legends of the force chart: the cutting force series and the two overload limits that follow.
inline constexpr std::string_view kForceLegend = "Сила резания";
inline constexpr std::string_view kToolLimitLegend = "Граница перегрузки инструмента";
// The name keeps its spelling; it is the spindle overload limit legend.
inline constexpr std::string_view kSpindelLimitLegend = "Граница перегрузки шпинделя";

// Rating chart. The productivity legend ends in a Latin c, the force title in a Cyrillic с.
inline constexpr std::string_view kProductivityLegend = "Производительность, см3/c";
// The accuracy series is labelled as 0.5 minus the decimal logarithm of a value in millimetres.
inline constexpr std::string_view kAccuracyLegend = "Коэффициент точности, 0.5-Log10(мм)";
// Legend for a rating series of no known kind.
inline constexpr std::string_view kUnknownLegend = "Неизвестно";
// Three sections split by semicolons: up to six decimals in the first, the text "no data" in the
// second and an empty third.
inline constexpr std::string_view kRatingValueFormat = "0.######;Нет данных;";
// Pocket rating title: this head, the pocket's description, then kPocketRatingTail, which closes
// the bracket.
inline constexpr std::string_view kPocketRatingHead =
    "Сравнение результатов фрезерования кармана (";
inline constexpr std::string_view kPocketRatingTail = ") различными методами";
// Strategy rating title: head, pocket description, middle (closing the bracket and opening the «),
// strategy name, then the tail closing the ».
inline constexpr std::string_view kStrategyRatingHead = "Результаты фрезерования кармана (";
inline constexpr std::string_view kStrategyRatingMiddle = ") методом «";
inline constexpr std::string_view kStrategyRatingTail = "»";

inline constexpr std::string_view kFreqTitle =
    "Динамика изменения спектра силы резания и упругих деформаций инструмента";
// Second title line of the spectrum chart: two %s fields, then the largest deflection as %.6f in
// millimetres.
inline constexpr std::string_view kFreqTitleDetails = "(«%s», %s, макс. прогиб: %.6f мм)";
// Two %s fields, then the mean productivity as %.4f in cubic centimetres per second.
inline constexpr std::string_view kForceTitle =
    "Сила резания («%s», %s), ср. производительность: %.4f см3/с";

}  // namespace wb::result_texts
