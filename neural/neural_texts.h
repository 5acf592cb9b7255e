/*
 * Holds the planner's texts as compile-time string views: stage chart titles, clip save-dialog
 * titles, error messages and one event-log line, together with the formatter that fills their
 * fields. Set-up messages cover checks and degenerate input, then allocation and boundary
 * failures, then failures of the extremum line. Texts without a field are shown as they stand.
 * Those with fields go through FormatNeuralText with one argument per field, in the order the
 * fields appear.
 */
#pragma once
// Every text the neural planner shows, logs or titles. Patterns keep their printf-style
// fields ("%f" two decimals, "%.2f", "%d", "%%"); FormatNeuralText fills them. Two
// texts carry the Latin "Ae" beside Cyrillic words and the sizes use a Latin "X": they
// are kept exactly as the program has always shown them.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace wb::neural_text {

// Chart titles of the stages.
inline constexpr std::string_view kTitleAnalysis =
    "Анализ кармана с помощью клеточной нейронной сети";
// Title of the stage that traces the extremum line, the pocket's axis of symmetry; no field.
inline constexpr std::string_view kTitleTrace =
    "Построении линии экстремума (оси симметрии кармана)";
// Title of the smoothing stage of the extremum line.
inline constexpr std::string_view kTitleSmoothing = "Сглаживание линии экстремума";
// Title of the stage that forms the extremum line in its final shape.
inline constexpr std::string_view kTitleFinalLine = "Окончательное формирование линии экстремума";
// Title of the stage that refines the neural analysis using the engagement area.
inline constexpr std::string_view kTitleRefine =
    "Уточнение результатов нейроанализа с учетом области врезания";
// Title of the stage that copies data from the first network layer into the second.
inline constexpr std::string_view kTitleCopy =
    "Копирование данных из первого слоя нейронной сети во второй";

// Save-dialog titles of the clips.
inline constexpr std::string_view kClipRelax =
    "Сохранение анимационного клипа процедуры нейроанализа кармана";
// Save-dialog title for the clip of the refined neural analysis.
inline constexpr std::string_view kClipRefine =
    "Сохранение анимационного клипа процедуры уточненного нейроанализа";
// Save-dialog title for the clip of the extremum line construction.
inline constexpr std::string_view kClipTrace =
    "Сохранение анимационного клипа процедуры построения линии экстремума";

// Set-up checks, in their order.
inline constexpr std::string_view kAxialDepth =
    "Ошибка!\nЗначение осевой глубины резания Ае имеет недопустимое (нулевое или "
    "отрицательное) значение %f мм.";
// One double: the layer-1 scale in cells per mm, printed with two decimals.
inline constexpr std::string_view kLayer1Scale =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Масштаб "
    "отображения кармана на первый слой клеточной нейронной сети имеет недопустимое (нулевое "
    "или отрицательное) значение %f ячеек на мм.";
// One double: the layer-2 scale in cells per mm.
inline constexpr std::string_view kLayer2Scale =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Масштаб "
    "отображения кармана на второй слой клеточной нейронной сети имеет недопустимое (нулевое "
    "или отрицательное) значение %f ячеек на мм.";
// One double: the tool diameter in mm.
inline constexpr std::string_view kToolDiameter =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Диаметр "
    "инструмента имеет недопустимое (нулевое или отрицательное) значение %f мм.";
// One integer, the step as a percent of the tool diameter. The "%%" after it prints the sign, so
// 50 gives "50%".
inline constexpr std::string_view kCutStep =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. "
    "Перемещение Ae инструмента по шагу имеет недопустимое (нулевое или отрицательное) "
    "значение %d%% от диаметра инструмента";
// One double: the approximation tolerance in mm, placed after the sentence's full stop.
inline constexpr std::string_view kEpsilon =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. "
    "Погрешность аппроксимации имеет недопустимое (нулевое или отрицательное) значение. %f мм";
// One integer: the plunge angle of the engagement in degrees.
inline constexpr std::string_view kEngageAngle =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Угол "
    "погружения при врезании инструмента имеет недопустимое значение. %d°";
// No field. Reports a failure while computing the scales of the tool radius and the engagement
// zone in layer 1.
inline constexpr std::string_view kRadiusScales =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. "
    "Произошла непредвиденная ошибка при расчете масштабов радиусов инструмента и зоны "
    "врезания в первом слое клеточной нейронной сети";
// Four arguments in order: the tool diameter as a double, the step percent, and the two sides of
// the smallest layer-1 size, joined by the Latin X so that 64 and 48 print as 64X48.
inline constexpr std::string_view kLayer1TooSmall =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Выбран "
    "слишком малый размер первого слоя.\nДля данного диаметра инструмента (%.2f мм) и шага "
    "перемещения (%d%%) следует использовать нейронную сеть с минимальным размером первого "
    "слоя %dX%d ячеек";
// No field. The scale of the Ae step in layer 2 could not be computed.
inline constexpr std::string_view kStepScale =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. "
    "Произошла непредвиденная ошибка при расчете масштаба перемещения по шагу Ae во втором "
    "слое клеточной нейронной сети";
// The same four arguments as kLayer1TooSmall, for the second layer.
inline constexpr std::string_view kLayer2TooSmall =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Выбран "
    "слишком малый размер второго слоя.\nДля данного диаметра инструмента (%.2f мм) и шага "
    "перемещения (%d%%) следует использовать нейронную сеть с минимальным размером второго "
    "слоя %dX%d ячеек";

// Degenerate inputs that would otherwise divide by zero, overflow or loop on nothing.
inline constexpr std::string_view kNoContour =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Контур "
    "дна кармана не содержит ни одного отрезка.";
// One double: the pocket depth plus the safety distance, in mm.
inline constexpr std::string_view kTotalDepth =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Глубина "
    "кармана вместе с безопасным расстоянием имеет недопустимое (нулевое или отрицательное) "
    "значение %f мм.";
// No field. No layer size has been chosen.
inline constexpr std::string_view kLayerIndex =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Размер "
    "слоя клеточной нейронной сети не выбран.";
// Two integers, the layer-1 sides, for a layer so thin that it has no interior cell.
inline constexpr std::string_view kLayerTooThin =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Первый "
    "слой клеточной нейронной сети получает размер %dX%d ячеек: в нем нет ни одной "
    "внутренней ячейки.";
// No field. The pocket sizes or the number of depth levels are out of range.
inline constexpr std::string_view kSizesOverflow =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Размеры "
    "кармана или число уровней по глубине выходят за допустимые пределы.";

// Allocation and boundaries.
inline constexpr std::string_view kNoMemory =
    "Ошибка!\nНевозможно распределить память для эмуляции клеточной нейронной сети";
// No field. Layer-1 boundary conditions came out open; the text suggests the layer is too small.
inline constexpr std::string_view kOpenBoundary1 =
    "Ошибка!\nПроцедура формирования граничных условий для первого слоя клеточной нейронной "
    "сети закончилась неудачей - получена разомкнутая граница. Возможно для первого слоя сети "
    "заданы слишком маленькие размеры.";
// No field. The same open-boundary failure, for layer 2.
inline constexpr std::string_view kOpenBoundary2 =
    "Ошибка!\nПроцедура формирования граничных условий для второго слоя клеточной нейронной "
    "сети закончилась неудачей - получена разомкнутая граница. Возможно для второго слоя сети "
    "заданы слишком маленькие размеры.";

// The extremum line.
inline constexpr std::string_view kNoMaximum =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Возможно "
    "для для первого слоя сети заданы слишком маленькие размеры.";
// No field. Suggests the pocket shape is too complex.
inline constexpr std::string_view kTooComplex =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Возможно "
    "карман имеет слишком сложную конфигурацию.";
// No field. The chosen tool diameter is too large.
inline constexpr std::string_view kToolTooLarge =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. Выбран "
    "слишком большой диаметр инструмента.";
// No field. The extremum line kept no point after the points in the edge-effect zone were removed.
inline constexpr std::string_view kNoPointAfterEdgeZone =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. "
    "Произошла непредвиденная ошибка при удалении из линии экстремума точек, попавших в зону "
    "краевых эффектов: линия экстремума не содержит ни одной точки..";
// No field. The extremum line kept no point after smoothing.
inline constexpr std::string_view kNoPointAfterSmoothing =
    "Ошибка!\nАнализ кармана с помощью клеточной нейронной сети закончился неудачей. "
    "Произошла непредвиденная ошибка при сглаживании линии экстремума: линия экстремума не "
    "содержит ни одной точки.";

// Event log.
inline constexpr std::string_view kSweepCapLog =
    "Релаксация поля клеточной нейронной сети остановлена после %d итераций: достигнут предел "
    "числа итераций.";

using TextArg = std::variant<double, std::int64_t>;

// Fills "%f" and "%.2f" (two decimals, the given separator), "%d" and "%%" in order.
std::string FormatNeuralText(std::string_view pattern, std::initializer_list<TextArg> args,
                             char decimalSeparator = '.');

}  // namespace wb::neural_text
