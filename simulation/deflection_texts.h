#pragma once
// Texts of the deflection and spectrum analysis, in one place. Log lines start with
// "*** Ошибка: " like the other stage logs; the box text starts with "Ошибка!\n".

#include <string_view>

namespace wb::deflection_texts {

// Format with the share, in percent, by which the window is longer than the force record.
inline constexpr std::string_view kWindowTooWide =
    "Ошибка!\nНеверно выбрана ширина окна анализа. Окно анализа на %.2f%% шире временного "
    "ряда.";

inline constexpr std::string_view kNoPocket =
    "*** Ошибка: Нет данных кармана для расчета прогиба инструмента.";
inline constexpr std::string_view kBadCompliance =
    "*** Ошибка: Податливость инструмента не определена: проверьте диаметр, длину, длину "
    "режущей части и модуль упругости.";
// Format with the number of samples.
inline constexpr std::string_view kBadWindowSize =
    "*** Ошибка: Неверный размер окна анализа: %d отсчетов.";
inline constexpr std::string_view kBadShift = "*** Ошибка: Неверный сдвиг окна анализа.";
// Format with the window size, and the windows and the bands the record would need.
inline constexpr std::string_view kTooMuchMemory =
    "*** Ошибка: Недостаточно памяти для анализа: окно %d отсчетов, %d окон по %d полос.";
inline constexpr std::string_view kBadTimeStep =
    "*** Ошибка: Неверный шаг дискретизации окна анализа.";
inline constexpr std::string_view kBadBandsPerDecade = "*** Ошибка: Неверная дискретность спектра.";
// Format with the band count and the largest one allowed.
inline constexpr std::string_view kTooManyBands =
    "*** Ошибка: Слишком много полос спектра: %d (допустимо не более %d).";
inline constexpr std::string_view kUpperBelowLower =
    "*** Ошибка: Верхняя граница анализируемой частотной полосы ниже нижней.";
inline constexpr std::string_view kBadSampleTime =
    "*** Ошибка: Время отсчета силы резания вне допустимого диапазона.";

}  // namespace wb::deflection_texts
