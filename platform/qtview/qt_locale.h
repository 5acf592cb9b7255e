#pragma once
// What makes the Qt windows look as the window was designed: Qt's own texts (file dialogs,
// standard keys) in Russian, and the 8-point face the windows' sizes were made for.

#include <QFont>
#include <QTranslator>
#include <memory>

namespace qtview {

// Qt's Russian translation, installed on the application while the object lives. Nothing
// happens without an application or without the translation files.
class RussianTranslation {
 public:
  RussianTranslation();
  ~RussianTranslation();
  RussianTranslation(const RussianTranslation&) = delete;
  RussianTranslation& operator=(const RussianTranslation&) = delete;

  bool Installed() const { return installed_; }

 private:
  std::unique_ptr<QTranslator> translator_;
  bool installed_ = false;
};

// The windows' face: 11 pixels (8 points at 96 dots per inch) of a face with the widths of
// the one the pixel positions were made for; Qt's default face at 8 points when none of them
// is installed.
QFont DesignFont();

}  // namespace qtview
