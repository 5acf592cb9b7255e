#pragma once
// What makes the Qt windows look as the window was designed: Qt's own texts (file dialogs,
// standard keys) in Russian, and the face and font colour the windows were designed with.

#include <QColor>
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

// The windows' face: "MS Sans Serif" of 8 points (its 13-pixel cell at 96 dots per inch),
// bold, as the windows were designed with; a face of similar widths when it is not installed
// (it comes with the wine fonts), Qt's default face at 8 points when none of them is.
QFont DesignFont();

// The windows' font colour: navy.
QColor DesignTextColor();

}  // namespace qtview
