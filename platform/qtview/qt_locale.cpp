#include "platform/qtview/qt_locale.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>

#include "platform/qtview/bold_face.h"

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
    "/usr/share/wine/fonts/ms_sans_serif.ttf",  // the design face, bitmaps of 13, 16, 20 pixels
    "/usr/share/wine/fonts/tahoma.ttf",         // scalable, of similar widths
};
constexpr const char* kFaceFamilies[] = {"MS Sans Serif", "Tahoma", "Liberation Sans"};
// 8 points at 96 dots per inch: the cell of the design face is 13 pixels high, its letters
// 11; a scalable stand-in is asked for the letters' height.
constexpr int kDesignCellPixels = 13;
constexpr int kDesignPixels = 11;
const QString kDesignFamily = QStringLiteral("MS Sans Serif");

QString LoadFace() {
  for (const char* file : kFaceFiles) {
    QFile in(QString::fromUtf8(file));
    if (!in.open(QIODevice::ReadOnly)) continue;
    const QByteArray face = in.readAll();
    const int id = QFontDatabase::addApplicationFontFromData(face);
    if (id < 0) continue;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) continue;
    // A face of bitmaps only has no bold of its own: it is struck twice.
    const QByteArray bold = EmboldenBitmapFace(face);
    if (!bold.isEmpty()) QFontDatabase::addApplicationFontFromData(bold);
    return families.front();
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
  font.setBold(true);
  if (family.isEmpty()) {
    font.setPointSize(8);
    return font;
  }
  font.setFamily(family);
  font.setPixelSize(family == kDesignFamily ? kDesignCellPixels : kDesignPixels);
  return font;
}

QColor DesignTextColor() { return QColor(0, 0, 128); }

}  // namespace qtview
