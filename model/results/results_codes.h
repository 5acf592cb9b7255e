#pragma once
// The error codes of saving and loading results files, and their detail lines.

#include <stdexcept>
#include <string>
#include <string_view>

namespace wb {

enum class ResultsFileCode : int {
  kOk = 0,
  kReadWrite = 1,    // a write or read failed, or the file ended early
  kNoMemory = 2,     // memory ran out
  kWrongFormat = 3,  // load: not a results file
  kOldVersion = 4,   // load: a version older than the program's
  kOther = -1,
};

// A failure with its results-file code; thrown by the container and the content codec.
class ResultsFileFailure : public std::runtime_error {
 public:
  ResultsFileFailure(ResultsFileCode code, const std::string& what)
      : std::runtime_error(what), code_(code) {}
  ResultsFileCode Code() const { return code_; }

 private:
  ResultsFileCode code_;
};

namespace results_texts {
inline constexpr std::string_view kHeader = "Synavor ";
inline constexpr std::string_view kVersion = "1.2";
inline constexpr std::string_view kNothingToSave = "Отсутствуют данные для записи";
inline constexpr std::string_view kCannotOpen = "Ошибка!\nНевозможно открыть файл «";
inline constexpr std::string_view kCannotSave =
    "Ошибка!\nНевозможно сохранить результаты расчета в файл «";
inline constexpr std::string_view kCannotLoad =
    "Ошибка!\nНевозможно загрузить результаты расчета из файла «";
inline constexpr std::string_view kWriteFailed = "\nОшибка записи файла.";
inline constexpr std::string_view kReadFailed = "\nОшибка чтения файла.";
inline constexpr std::string_view kNoMemory = "\nОтсутствует свободная оперативная память.";
inline constexpr std::string_view kWrongFormat = "\nФайл имеет неверный формат.";
inline constexpr std::string_view kOldVersionHead = "\nФайл имеет более раннюю версию «";
inline constexpr std::string_view kOldVersionMiddle = "». Необходима версия «";
inline constexpr std::string_view kOldVersionTail = "».";
inline constexpr std::string_view kSavedInfo = "Сохранено %.3f Мбайт упакованных данных.";
inline constexpr std::string_view kSavedLog =
    "!!!!! Данные расчета были сохранены в файл «%s» (%.3f Мбайт) !!!!!";
inline constexpr std::string_view kLoadedLog =
    "!!!!! Данные расчета были загружены из файла «%s» (%.3f Мбайт) !!!!!";
inline constexpr std::string_view kUnsavedQuestion =
    "Вы имеете несохраненные данные предыдущих расчетов\nВы желаете их сохранить?";
inline constexpr std::string_view kCloseInfo =
    "Используйте для закрытия программы меню Unigraphics: «Файл->Утилиты->Выгрузка "
    "динамической библиотеки...»";
inline constexpr std::string_view kSaveTitle = "Сохранение результатов расчета";
inline constexpr std::string_view kLoadTitle = "Загрузка результатов расчета";
inline constexpr std::string_view kFilter = "Файлы Synaptor UG|*.syp|Все файлы|*.*";
inline constexpr std::string_view kDefaultExt = "syp";
}  // namespace results_texts

// The detail line that follows the save error box's first line ("" for -1).
std::string SaveErrorDetail(ResultsFileCode code);
// The detail line of the load error box; the versions are numbers as read from the file
// and of the program (NaN for a version that is not a number).
std::string LoadErrorDetail(ResultsFileCode code, double fileVersion, double programVersion);

}  // namespace wb
