#include "platform/qtview/qt_locale.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>

namespace qtview {

RussianTranslation::RussianTranslation() {
  if (QCoreApplication::instance() == nullptr) return;
  translator_ = std::make_unique<QTranslator>();
  if (translator_->load(QStringLiteral("qtbase_ru"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installed_ = QCoreApplication::installTranslator(translator_.get());
  }
}

RussianTranslation::~RussianTranslation() {
  if (installed_ && QCoreApplication::instance() != nullptr) {
    QCoreApplication::removeTranslator(translator_.get());
  }
}

namespace {

// The face files: the first that loads and knows Cyrillic wins.
constexpr const char* kFaceFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",  // the widths of the system face of 8 points
};
constexpr const char* kFaceFamilies[] = {"Tahoma", "Liberation Sans"};
constexpr int kDesignPixels = 11;  // 8 points at 96 dots per inch

QString LoadFace() {
  for (const char* file : kFaceFiles) {
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(file));
    if (id < 0) continue;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) return families.front();
  }
  for (const char* family : kFaceFamilies) {
    if (QFontDatabase::hasFamily(QString::fromUtf8(family))) return QString::fromUtf8(family);
  }
  return {};
}

}  // namespace

QFont DesignFont() {
  static const QString family = LoadFace();
  QFont font = QGuiApplication::font();
  if (family.isEmpty()) {
    font.setPointSize(8);
    return font;
  }
  font.setFamily(family);
  font.setPixelSize(kDesignPixels);
  return font;
}

}  // namespace qtview
