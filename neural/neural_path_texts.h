/*
 * String-view constants for the titles and failure messages of the last path stages, and one log
 * line. Being inline constexpr in a header, each can be used from any file that includes it
 * without a definition elsewhere.
 */
#pragma once
// The texts of the last path stages: wall cleaning or neural offset, safe retract, path
// assembly and storing the network streams.

#include <string_view>

namespace wb::path_text {

// Stage titles. None carries a format placeholder, so each can be shown as it stands.
inline constexpr std::string_view kTitleWalls = "Подчистка стенок кармана";
inline constexpr std::string_view kTitleOffset = "Фрезерование методом нейросмещения";
inline constexpr std::string_view kTitleRetract = "Поиск точки безопасного отвода";
inline constexpr std::string_view kTitleAssembly = "Окончательное формирование пути инструмента";
inline constexpr std::string_view kTitleStoring = "Сохранение результатов нейроанализа";
inline constexpr std::string_view kTitleDone = "Готово";

// Failure messages. Each has a line break after its first word, so that word stands on a line of
// its own. None takes format arguments.
inline constexpr std::string_view kNoStart =
    "Ошибка!\nПроцедура подчистки стенок закончилась неудачей. Невозможно определить начальную "
    "точку процедуры.";
inline constexpr std::string_view kBridgeFailed =
    "Ошибка!\nПроцедура подчистки стенок закончилась неудачей. Произошла непредвиденная ошибка "
    "при соединении двух участков траектории подчистки стенок.";
inline constexpr std::string_view kNoPassStart =
    "Ошибка!\nПроцедура подчистки стенок закончилась неудачей. Произошла непредвиденная ошибка "
    "при поиске начальной точки нового участка траектории подчистки стенок.";
inline constexpr std::string_view kBrokenPass =
    "Ошибка!\nПроцедура подчистки стенок закончилась неудачей. При построении сегмента "
    "траектории получена разорванная линия.";
inline constexpr std::string_view kTransitionFailed =
    "Ошибка!\nПроцедура подчистки стенок закончилась неудачей. Произошла непредвиденная ошибка "
    "при плоском переходе к точке врезания на следующий уровень.";
inline constexpr std::string_view kStoreFailed =
    "Ошибка!\nПроцедура сохранение результатов нейроанализа закончилась неудачей. Невозможно "
    "распределить память.";

// Ours: admissible tool-centre cells the passes never swept, as an area.
inline constexpr std::string_view kUnsweptLog =
    "*** Внимание: траектория не прошла часть допустимой области центра инструмента площадью "
    "%.2f мм².";

}  // namespace wb::path_text
