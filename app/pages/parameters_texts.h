#pragma once
// The Parameters page's questions, built from their pieces.

#include <string>
#include <string_view>

namespace wb {

namespace parameters_texts {
inline constexpr std::string_view kQuestion1 = "Рекомендуемый параметр обработки «";
inline constexpr std::string_view kQuestion3 =
    "» был изменен. Это изменение повлияло на параметры обработки ";
inline constexpr std::string_view kQuestion5 = ". Принять изменения?\n";
inline constexpr std::string_view kQuestion6 =
    "Если Вы нажмете кнопку «Yes», то изменения вступят в силу и некоторые предыдущие расчеты "
    "для ";
inline constexpr std::string_view kQuestion8 = " будут уничтожены.\n";
// The letter after "N" is a Cyrillic "о".
inline constexpr std::string_view kQuestion9 =
    "Если Вы нажмете кнопку «N\xD0\xBE», то параметры обработки ";
inline constexpr std::string_view kQuestion11 =
    " останутся без изменений, но перестанут быть рекомендуемыми\n";
inline constexpr std::string_view kQuestion12 =
    "Если Вы нажмете кнопку «Cancel», то изменение рекомендуемых параметров будет отменено";

inline constexpr std::string_view kApplyHead = "Параметры обработки ";
inline constexpr std::string_view kIdentToolHead =
    "Внимание! Вы используете единый инструмент для обработки всех карманов.В результате "
    "изменения параметров инструмента параметры обработки ";
inline constexpr std::string_view kApplyTail =
    " были изменены. Принять изменения?\n"
    "Если Вы нажмете кнопку «OK», то изменения вступят в силу и некоторые предыдущие расчеты для "
    "этого кармана будут уничтожены.\n"
    "Если Вы нажмете кнопку «Cancel», то параметры обработки кармана останутся без изменений.";
inline constexpr std::string_view kIdentToolQuestion =
    "Вы действительно хотите использовать единый инструмент для обработки всех карманов?";
}  // namespace parameters_texts

// "1 кармана", "5 карманов": the count of pockets in the questions.
std::string PocketCountPhrase(int n);
// The Yes/No/Cancel question of a propagated recommendation that touches n pockets.
std::string PropagationQuestion(std::string_view name, int n);

}  // namespace wb
