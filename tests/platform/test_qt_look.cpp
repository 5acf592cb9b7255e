// What the user sees and does on the Qt mirrors, read from the real widgets offscreen: the
// colours the models give (from a grabbed picture), the wheel over lists and spin edits
// without the focus, and the log memo following its new lines.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qtview/bold_face.h"
#include "platform/qtview/form_view.h"
#include "platform/qtview/qt_palette.h"
#include "platform/vcl/vcl.h"

namespace {

QRgb Rgb(const QColor& c) { return c.rgb(); }

// A window with an edit and a list side by side, and a scroll box below whose content is
// taller than it, holding a list and a spin edit; a memo on a second page.
struct Window {
  vcl::Form form{"Form"};
  vcl::PageControl pages{"Pages"};
  vcl::TabSheet page1{"Page1"};
  vcl::TabSheet page2{"Page2"};
  vcl::Edit edit{"Edit"};
  vcl::ComboBox combo{"Combo"};
  vcl::ScrollBox box{"Box"};
  vcl::ComboBox boxCombo{"BoxCombo"};
  vcl::SpinEdit boxSpin{"BoxSpin"};
  vcl::Panel tall{"Tall"};
  vcl::Memo memo{"Memo"};
  std::vector<std::string> changes;
  std::unique_ptr<qtview::FormView> view;

  Window() {
    form.SetBounds(0, 0, 400, 300);
    pages.SetParent(&form);
    pages.SetBounds(0, 0, 400, 300);
    pages.AddPage(page1);
    pages.AddPage(page2);
    edit.SetParent(&page1);
    edit.SetBounds(8, 8, 150, 21);
    combo.SetParent(&page1);
    combo.SetBounds(170, 8, 150, 21);
    combo.SetItems({"Сталь 45", "Алюминий"});
    combo.SetItemIndex(0);
    box.SetParent(&page1);
    box.SetBounds(8, 40, 300, 150);
    boxCombo.SetParent(&box);
    boxCombo.SetBounds(4, 100, 150, 21);
    boxCombo.SetItems({"По прямым", "По форме", "По спирали"});
    boxCombo.SetItemIndex(1);
    boxSpin.SetParent(&box);
    boxSpin.SetBounds(4, 130, 80, 21);
    boxSpin.SetRange(0, 90);
    boxSpin.SetValue(5);
    tall.SetParent(&box);
    tall.SetBounds(4, 160, 100, 600);
    memo.SetParent(&page2);
    memo.SetBounds(0, 0, 380, 200);
    memo.SetReadOnly(true);
    for (vcl::Control* c :
         {static_cast<vcl::Control*>(&boxCombo), static_cast<vcl::Control*>(&boxSpin)}) {
      c->OnChange.Add([this](vcl::Component& s) { changes.push_back(s.Name()); });
    }
    view = std::make_unique<qtview::FormView>(form);
    view->Window()->show();
    QApplication::setActiveWindow(view->Window());
    EXPECT_TRUE(QTest::qWaitForWindowActive(view->Window()));
  }

  template <class W>
  W* Widget(const vcl::Control& c) {
    return qobject_cast<W*>(view->WidgetOf(c));
  }
};

// ---- Colours ------------------------------------------------------------------------------

// The rectangle of a widget where its colour shows and its text stands.
QRect FaceOf(QWidget& w) {
  if (auto* combo = qobject_cast<QComboBox*>(&w)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.subControls = QStyle::SC_ComboBoxEditField;
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                          QStyle::SC_ComboBoxEditField, combo);
  }
  return w.rect().adjusted(3, 3, -3, -3);  // inside an edit's frame
}

// Apart by more than the rounding of a text drawn smooth in the colour under it: readable.
bool Differs(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
             std::abs(qBlue(a) - qBlue(b)) >
         24;
}

// The colour a user sees on the face (at its right end, clear of the text), and whether
// anything else (a text) shows on it.
struct Seen {
  QRgb face = 0;
  bool text = false;
};
Seen Look(QWidget& w) {
  QApplication::processEvents();
  const QImage image = w.grab().toImage();
  const QRect face = FaceOf(w);
  Seen seen;
  seen.face = image.pixel(face.right() - 2, face.center().y());
  for (int y = face.top(); y <= face.bottom(); ++y) {
    for (int x = face.left(); x <= face.right(); ++x) {
      if (Differs(image.pixel(x, y), seen.face)) seen.text = true;
    }
  }
  return seen;
}

TEST(QtLook, ListsAndEditsShowTheirColoursAndHideATextInTheBackground) {
  Window w;
  w.edit.SetText("12,5");
  const QPalette fusion = QApplication::palette();
  const QRgb window = Rgb(fusion.color(QPalette::Active, QPalette::Base));
  const QRgb buttonFace = Rgb(fusion.color(QPalette::Active, QPalette::Button));
  ASSERT_NE(window, buttonFace);
  const struct Case {
    const char* what;
    vcl::Control* control;
    vcl::TColor color;
    vcl::TColor font;
    bool enabled;
    QRgb face;
    bool text;
  } cases[] = {
      // Change tracking on the Parameters page: a conflict, an automatic value, a plain one.
      {"list in conflict", &w.combo, vcl::clYellow, vcl::clWindowText, true, qRgb(255, 255, 0),
       true},
      {"automatic list", &w.combo, vcl::clBtnFace, vcl::clWindowText, true, buttonFace, true},
      {"plain list", &w.combo, vcl::clWindow, vcl::clWindowText, true, window, true},
      {"edit in conflict", &w.edit, vcl::clYellow, vcl::clWindowText, true, qRgb(255, 255, 0),
       true},
      // The pixel-format list while clips are off: face and text in the button colour.
      {"list off, text hidden", &w.combo, vcl::clBtnFace, vcl::clBtnFace, false, buttonFace, false},
      {"list off, text greyed", &w.combo, vcl::clBtnFace, vcl::clWindowText, false, buttonFace,
       true},
      // An edit switched off keeps the colour it is given (the frequency limits).
      {"edit off in window colour", &w.edit, vcl::clWindow, vcl::clWindowText, false, window, true},
      {"edit off in button colour", &w.edit, vcl::clBtnFace, vcl::clWindowText, false, buttonFace,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.control->SetEnabled(c.enabled);
    c.control->SetColor(c.color);
    c.control->SetFontColor(c.font);
    const Seen seen = Look(*w.view->WidgetOf(*c.control));
    EXPECT_EQ(QColor(seen.face).name(), QColor(c.face).name());
    EXPECT_EQ(seen.text, c.text);
  }
}

TEST(QtLook, WindowFontColourReachesTheTextsOfTheWindowTextColour) {
  Window w;
  const QColor navy(0, 0, 128);
  w.view->SetWindowFont(w.view->Window()->font(), navy);
  auto* combo = w.Widget<QComboBox>(w.combo);
  EXPECT_EQ(combo->palette().color(QPalette::Active, QPalette::Text), navy);
  w.combo.SetFontColor(vcl::clLime);  // a colour of its own wins
  EXPECT_EQ(combo->palette().color(QPalette::Active, QPalette::Text), QColor(0, 255, 0));
  w.combo.SetFontColor(vcl::clWindowText);
  EXPECT_EQ(combo->palette().color(QPalette::Active, QPalette::Text), navy);
  // Greyed when switched off, as before.
  EXPECT_EQ(combo->palette().color(QPalette::Disabled, QPalette::Text),
            QApplication::palette().color(QPalette::Disabled, QPalette::Text));
}

// ---- Wheel ---------------------------------------------------------------------------------

// The wheel turned one notch down over a widget; whether the widget took it (an event it
// leaves goes on to the widgets under it, here the scroll box).
bool TurnWheel(QWidget& w) {
  const QPointF at = w.rect().center();
  QWheelEvent wheel(at, w.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&w, &wheel);
  QApplication::processEvents();
  return wheel.isAccepted();
}

TEST(QtLook, WheelChangesOnlyTheControlThatHasTheFocus) {
  Window w;
  const struct Case {
    const char* what;
    vcl::Control* control;
    std::function<std::string()> value;
  } cases[] = {
      {"list", &w.boxCombo, [&] { return std::to_string(w.boxCombo.ItemIndex()); }},
      {"spin edit", &w.boxSpin, [&] { return w.boxSpin.Text(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(w.edit.SetFocus());
    QApplication::processEvents();
    w.changes.clear();
    QWidget* widget = w.view->WidgetOf(*c.control);
    EXPECT_EQ(widget->focusPolicy(), Qt::StrongFocus) << "the wheel gives no focus";
    const std::string before = c.value();
    EXPECT_FALSE(TurnWheel(*widget)) << "passed on to the page";
    EXPECT_EQ(c.value(), before);
    EXPECT_TRUE(w.changes.empty());
    EXPECT_TRUE(w.edit.Focused());

    // Once the user works in it, the wheel is its own.
    ASSERT_TRUE(c.control->SetFocus());
    QApplication::processEvents();
    ASSERT_TRUE(widget->hasFocus());
    EXPECT_TRUE(TurnWheel(*widget));
    EXPECT_NE(c.value(), before);
    EXPECT_EQ(w.changes, std::vector<std::string>{c.control->Name()});
  }
}

// ---- Log memo ------------------------------------------------------------------------------

// The last line stands whole in the memo's view, from its beginning.
bool LastLineInView(QPlainTextEdit& memo) {
  const QRect line = memo.cursorRect(QTextCursor(memo.document()->lastBlock()));
  return memo.verticalScrollBar()->value() > 0 && memo.viewport()->rect().contains(line) &&
         memo.horizontalScrollBar()->value() == 0;
}

TEST(QtLook, MemoShowsItsNewestLinesAndCtrlEndReachesThem) {
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "page on show" : "page hidden while the lines come");
    Window w;
    auto* memo = w.Widget<QPlainTextEdit>(w.memo);
    w.pages.SetActivePage(shown ? &w.page2 : &w.page1);
    QApplication::processEvents();
    // One line first, then many more: the widget appends the later ones.
    w.memo.AddLine("15.12.2026 10:00:00 - Рабочее место готово к работе");
    QApplication::processEvents();
    for (int i = 0; i < 200; ++i) {
      w.memo.AddLine("15.12.2026 10:00:01 - строка " + std::to_string(i) +
                     std::string(i % 7 == 0 ? 300 : 0, '-'));
    }
    QApplication::processEvents();
    w.pages.SetActivePage(&w.page2);
    QApplication::processEvents();
    EXPECT_TRUE(LastLineInView(*memo));

    // The user goes to the top and back with Ctrl+Home and Ctrl+End.
    ASSERT_TRUE(w.memo.SetFocus());
    QApplication::processEvents();
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(memo->verticalScrollBar()->value(), 0);
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(memo->viewport()->rect().contains(memo->cursorRect()));
    EXPECT_EQ(memo->textCursor().blockNumber(), memo->document()->blockCount() - 1);

    // Read at the top, a new line brings the view to it.
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    w.memo.AddLine("15.12.2026 10:00:02 - последняя строка");
    QApplication::processEvents();
    EXPECT_TRUE(LastLineInView(*memo));
    EXPECT_EQ(memo->toPlainText().count('\n') + 1, static_cast<int>(w.memo.Lines().size()));
  }
}

// ---- Bold of the design face -----------------------------------------------------------------

constexpr const char* kDesignFaceFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";

QByteArray DesignFaceFile() {
  QFile in(QString::fromUtf8(kDesignFaceFile));
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

TEST(QtLook, BoldOfTheBitmapFaceIsEachLetterStruckTwice) {
  const QByteArray regular = DesignFaceFile();
  if (regular.isEmpty()) GTEST_SKIP() << kDesignFaceFile << " is not installed";
  const QByteArray bold = qtview::EmboldenBitmapFace(regular);
  ASSERT_FALSE(bold.isEmpty());
  const int regularId = QFontDatabase::addApplicationFontFromData(regular);
  const int boldId = QFontDatabase::addApplicationFontFromData(bold);
  ASSERT_GE(regularId, 0);
  ASSERT_GE(boldId, 0);
  EXPECT_EQ(QFontDatabase::applicationFontFamilies(boldId),
            QFontDatabase::applicationFontFamilies(regularId));

  QFont font(QFontDatabase::applicationFontFamilies(regularId).front());
  font.setPixelSize(13);
  const QFontMetrics plain(font);
  font.setBold(true);
  EXPECT_TRUE(QFontInfo(font).bold());
  const QFontMetrics thick(font);
  // One pixel wider a letter, Latin and Cyrillic alike.
  for (const char* text : {"Wi", "Быстрый ход:", "Сталь 45"}) {
    const QString s = QString::fromUtf8(text);
    EXPECT_EQ(thick.horizontalAdvance(s), plain.horizontalAdvance(s) + s.size()) << text;
  }
  // The strokes: a letter drawn bold covers its plain pixels and those one to the right.
  auto draw = [](const QFont& f) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(2, 15, QString::fromUtf8("Ж"));
    return image;
  };
  font.setBold(false);
  const QImage a = draw(font);
  font.setBold(true);
  const QImage b = draw(font);
  int plainInk = 0, boldInk = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inked = qGray(a.pixel(x, y)) < 128;
      plainInk += inked;
      boldInk += qGray(b.pixel(x, y)) < 128;
      if (inked) {
        EXPECT_LT(qGray(b.pixel(x, y)), 128) << x << "," << y;
        if (x + 1 < 20) {
          EXPECT_LT(qGray(b.pixel(x + 1, y)), 128) << x + 1 << "," << y;
        }
      }
    }
  }
  EXPECT_GT(plainInk, 0);
  EXPECT_GT(boldInk, plainInk);
  QFontDatabase::removeApplicationFont(boldId);
  QFontDatabase::removeApplicationFont(regularId);
}

TEST(QtLook, BoldOfAFaceThatDoesNotHoldTogetherIsRefused) {
  const QByteArray regular = DesignFaceFile();
  QByteArray noBitmaps = regular;
  if (const qsizetype at = noBitmaps.indexOf("EBLC"); at >= 0) noBitmaps.replace(at, 4, "XXXX");
  QByteArray wildOffsets = regular;
  // Every byte of the bitmap index set high: offsets and sizes far outside the file.
  if (const qsizetype at = wildOffsets.indexOf("EBLC"); at >= 0 && at + 12 <= regular.size()) {
    const uchar* entry = reinterpret_cast<const uchar*>(regular.constData()) + at;
    const quint32 offset = entry[8] << 24 | entry[9] << 16 | entry[10] << 8 | entry[11];
    for (qsizetype i = offset + 8; i < qMin<qsizetype>(offset + 400, wildOffsets.size()); ++i) {
      wildOffsets[i] = char(0xFF);
    }
  }
  const struct Case {
    const char* what;
    QByteArray face;
  } cases[] = {
      {"nothing", QByteArray()},
      {"a header only", QByteArray("\0\1\0\0\0\x10", 6)},
      {"text", QByteArray("not a font at all, just words")},
      {"cut in half", regular.left(regular.size() / 2)},
      {"cut after the directory", regular.left(300)},
      {"no bitmap index", noBitmaps},
      {"index pointing outside", wildOffsets},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.face.isEmpty() && std::string(c.what) != "nothing") continue;  // no face installed
    EXPECT_TRUE(qtview::EmboldenBitmapFace(c.face).isEmpty());
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  qtview::UseFusionStyle(app);
  return RUN_ALL_TESTS();
}
