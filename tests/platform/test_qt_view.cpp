// The Qt mirrors of the control models, offscreen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "platform/qtview/form_view.h"
#include "platform/qtview/qt_palette.h"
#include "platform/qtview/qt_ports.h"
#include "platform/vcl/vcl.h"
#include "tests/scratch_dir.h"

namespace {

// Acts on the next message box as soon as it is up (polling, so that a slow machine does
// not leave the box waiting for ever).
void WhenBoxOpens(std::function<void(QMessageBox&)> act) {
  // The timer has no parent and is freed only through deleteLater once a box is found, so it keeps
  // polling every 10 ms until some QMessageBox becomes the active modal widget. It must be armed
  // before the call that opens the box.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    // Any other modal widget, or none, leaves the timer running for the next tick.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Stopped before act runs, so a tick that comes while act closes the box cannot reach the
      // same box a second time.
      timer->stop();
      // deleteLater rather than delete, because this runs inside the timer's own timeout signal.
      timer->deleteLater();
      act(*box);
    }
  });
  timer->start(10);
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  // The counter adds to the caller's int, and its destructor touches the widget, so both must
  // outlive it.
  PaintCounter(QWidget& widget, int& paints) : widget_(widget), paints_(paints) {
    widget_.installEventFilter(this);
  }
  ~PaintCounter() override { widget_.removeEventFilter(this); }

 protected:
  // Returns false so every paint still reaches the widget; the filter only counts.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints_;
    return false;
  }

 private:
  QWidget& widget_;
  int& paints_;
};

// A window with an edit and a combo on a page, a check box and a tree beside them.
struct Window {
  vcl::Form form{"Form"};
  vcl::PageControl pages{"Pages"};
  vcl::TabSheet page1{"Page1"};
  vcl::TabSheet page2{"Page2"};
  vcl::Edit edit{"Edit"};
  vcl::ComboBox combo{"Combo"};
  vcl::SpinEdit spin{"Spin"};
  vcl::Panel side{"Side"};
  vcl::CheckBox check{"Check"};
  vcl::TreeView tree{"Tree"};
  vcl::Memo memo{"Memo"};
  // Log of "<control name>.<event>" strings, in the order the handlers added in the constructor
  // fire.
  std::vector<std::string> events;
  // Declared last, so it is destroyed first, before the models it mirrors.
  std::unique_ptr<qtview::FormView> view;

  // Page1 holds the edit, combo and spin; the side panel holds the check box, tree and memo; page2
  // stays empty. The handlers are attached before the view exists.
  Window() {
    form.SetBounds(0, 0, 600, 400);
    form.SetCaption("Окно");
    pages.SetParent(&form);
    pages.SetBounds(0, 0, 300, 400);
    page1.SetCaption("Первая");
    page2.SetCaption("Вторая");
    pages.AddPage(page1);
    pages.AddPage(page2);
    edit.SetParent(&page1);
    edit.SetBounds(8, 8, 120, 21);
    combo.SetParent(&page1);
    combo.SetBounds(8, 40, 120, 21);
    combo.SetItems({"По прямым", "По форме", "По спирали"});
    spin.SetParent(&page1);
    spin.SetBounds(8, 72, 120, 21);
    spin.SetRange(1, 128);
    side.SetParent(&form);
    side.SetBounds(300, 0, 300, 400);
    check.SetParent(&side);
    check.SetBounds(8, 8, 200, 17);
    check.SetCaption("Отключить звуки");
    tree.SetParent(&side);
    tree.SetBounds(8, 40, 200, 150);
    memo.SetParent(&side);
    memo.SetBounds(8, 200, 280, 150);
    // Only these seven controls log events; the form, page2, side panel and memo never appear in
    // events.
    for (vcl::Control* c : std::initializer_list<vcl::Control*>{&edit, &combo, &check, &pages,
                                                                &page1, &tree, &spin}) {
      c->OnChange.Add([this](vcl::Component& s) { events.push_back(s.Name() + ".OnChange"); });
      c->OnClick.Add([this](vcl::Component& s) { events.push_back(s.Name() + ".OnClick"); });
      c->OnExit.Add([this](vcl::Component& s) { events.push_back(s.Name() + ".OnExit"); });
    }
    // The view is built after the whole model, which it mirrors from then on.
    view = std::make_unique<qtview::FormView>(form);
    view->Window()->show();
    // The window is activated and awaited so that focus calls in the tests produce real Qt focus
    // events. EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a constructor.
    QApplication::setActiveWindow(view->Window());
    EXPECT_TRUE(QTest::qWaitForWindowActive(view->Window()));
  }

  template <class W>
  W* Widget(const vcl::Control& c) {
    // nullptr when the control's widget is not a W, which the tests check before use.
    return qobject_cast<W*>(view->WidgetOf(c));
  }
};

// Each key is its own edit, so "12" logs two OnChange events. Text set in code also logs OnChange
// once, and reaches the widget.
TEST(QtView, TypingReachesTheModelAndItsOnChange) {
  Window w;
  auto* line = w.Widget<QLineEdit>(w.edit);
  ASSERT_NE(line, nullptr);
  line->setFocus();
  QTest::keyClicks(line, "12");
  EXPECT_EQ(w.edit.Text(), "12");
  EXPECT_EQ(w.events, (std::vector<std::string>{"Edit.OnChange", "Edit.OnChange"}));

  w.events.clear();
  w.edit.SetText("3,5");
  EXPECT_EQ(line->text(), QString::fromUtf8("3,5"));
  EXPECT_EQ(w.events, (std::vector<std::string>{"Edit.OnChange"}));
}

// The box takes activation from the window. That must not count as leaving the edit, while a real
// focus move does.
TEST(QtView, MessageBoxIsNotAnExitButAFocusMoveIs) {
  Window w;
  ASSERT_TRUE(w.edit.SetFocus());
  QApplication::processEvents();
  EXPECT_TRUE(w.Widget<QLineEdit>(w.edit)->hasFocus());
  w.events.clear();

  qtview::QtUiPorts ports(w.view->Window(), "Test");
  // Escape on a box with only an OK button answers kOk.
  WhenBoxOpens([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
  const vcl::ModalResult answer =
      ports.ShowMessage({"Ошибка!\nПроверка", "", vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
  EXPECT_EQ(answer, vcl::ModalResult::kOk);
  QApplication::setActiveWindow(w.view->Window());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.view->Window()));
  // The streamed front() is evaluated only on failure, when events is not empty.
  EXPECT_TRUE(w.events.empty()) << w.events.front();
  EXPECT_EQ(w.form.FocusedControl(), &w.edit);

  // Moving to the check box on the side panel leaves the edit, then its page, then the page
  // control. The chain goes no further, since the form holds both ends.
  w.Widget<QCheckBox>(w.check)->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(w.events, (std::vector<std::string>{"Edit.OnExit", "Page1.OnExit", "Pages.OnExit"}));
  EXPECT_EQ(w.form.FocusedControl(), &w.check);
}

// The exit handler opens a box while the model is moving focus to the check box. The box's
// activation and its closing must not hand the focus back to the edit.
TEST(QtView, BoxInAnExitHandlerDoesNotUndoAMoveMadeInCode) {
  Window w;
  ASSERT_TRUE(w.edit.SetFocus());
  QApplication::processEvents();
  qtview::QtUiPorts ports(w.view->Window(), "Test");
  w.edit.OnExit.Add([&](vcl::Component&) {
    WhenBoxOpens([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    ports.ShowMessage({"Вопрос", "", vcl::MsgIcon::kConfirmation, vcl::MsgButtons::kYesNo});
  });
  ASSERT_TRUE(w.check.SetFocus());
  QApplication::setActiveWindow(w.view->Window());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.view->Window()));
  // Lets focus events queued by the box and the reactivation settle before checking.
  QTest::qWait(20);
  EXPECT_EQ(w.form.FocusedControl(), &w.check);
  EXPECT_TRUE(w.Widget<QCheckBox>(w.check)->hasFocus());
}

// The handler refuses by setting focus back to the edit after Qt has already moved to the combo.
// Both the model and Qt end on the edit.
TEST(QtView, ExitHandlerThatRefusesKeepsTheQtFocus) {
  Window w;
  ASSERT_TRUE(w.edit.SetFocus());
  QApplication::processEvents();
  w.edit.OnExit.Add([&w](vcl::Component&) { w.edit.SetFocus(); });
  w.Widget<QComboBox>(w.combo)->setFocus(Qt::TabFocusReason);
  QTest::qWait(20);
  EXPECT_EQ(w.form.FocusedControl(), &w.edit);
  EXPECT_TRUE(w.Widget<QLineEdit>(w.edit)->hasFocus());
}

// A user click on the second tab. The refusal keeps page1 and tab index 0, and OnExit is logged
// once, so restoring the focus does not leave the edit again. Page1 and Pages never log an exit.
TEST(QtView, TabClickRefusedByAnExitHandlerKeepsThePageAndLeavesOnce) {
  Window w;
  ASSERT_TRUE(w.edit.SetFocus());
  QApplication::processEvents();
  w.edit.OnExit.Add([&w](vcl::Component&) { w.edit.SetFocus(); });
  w.events.clear();
  auto* tabs = w.view->WidgetOf(w.pages)->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  QTest::qWait(20);
  EXPECT_EQ(w.events, (std::vector<std::string>{"Edit.OnExit"}));
  EXPECT_EQ(w.pages.ActivePage(), &w.page1);
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_TRUE(w.Widget<QLineEdit>(w.edit)->hasFocus());
}

// Code that hides or disables the focused control, or puts another page over it: the model
// decides (the exit chain once, the focus to the window) and Qt's own focus move is not
// reported as the user's.
TEST(QtView, FocusedControlPutAwayInCodeLeavesAsTheModelSays) {
  // Each case gets a fresh Window, so one case's focus state cannot leak into the next.
  const std::pair<const char*, std::function<void(Window&)>> cases[] = {
      {"hidden", [](Window& w) { w.edit.SetVisible(false); }},
      {"disabled", [](Window& w) { w.edit.SetEnabled(false); }},
      {"page put away", [](Window& w) { w.pages.SetActivePage(&w.page2); }},
  };
  for (const auto& [name, putAway] : cases) {
    SCOPED_TRACE(name);
    Window w;
    ASSERT_TRUE(w.edit.SetFocus());
    QApplication::processEvents();
    ASSERT_TRUE(w.Widget<QLineEdit>(w.edit)->hasFocus());
    w.events.clear();
    putAway(w);
    QTest::qWait(20);
    EXPECT_EQ(w.events, (std::vector<std::string>{"Edit.OnExit", "Page1.OnExit", "Pages.OnExit"}));
    EXPECT_EQ(w.form.FocusedControl(), nullptr);
    // Qt focus ends on the top-level window itself, not on null, while the model has no focused
    // control.
    EXPECT_EQ(QApplication::focusWidget(), w.view->Window());
  }
}

// The control is added after the view exists, and still gets a widget. Its OnExit handler destroys
// the control while its own exit is being reported.
TEST(QtView, ExitHandlerMayDestroyItsControl) {
  Window w;
  auto extra = std::make_unique<vcl::Edit>("Extra");
  extra->SetBounds(8, 360, 100, 21);
  extra->SetParent(&w.side);
  auto* line = w.Widget<QLineEdit>(*extra);
  ASSERT_NE(line, nullptr);
  line->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_EQ(w.form.FocusedControl(), extra.get());
  extra->OnExit.Add([&extra](vcl::Component&) { extra.reset(); });
  w.Widget<QCheckBox>(w.check)->setFocus(Qt::TabFocusReason);
  QTest::qWait(20);
  EXPECT_EQ(extra, nullptr);
  EXPECT_EQ(w.form.FocusedControl(), &w.check);
  EXPECT_TRUE(w.Widget<QCheckBox>(w.check)->hasFocus());
  // The line edit is still read after its control is gone, so the test expects it to be hidden,
  // not freed at once.
  EXPECT_FALSE(line->isVisible());
}

// A value of 100 under a new range of 1..50 is clamped to 50. The text and the widget follow, with
// one OnChange.
TEST(QtView, SpinRangeSetInCodeMovesTheTextAndTheWidget) {
  Window w;
  w.spin.SetValue(100);
  w.events.clear();
  w.spin.SetRange(1, 50);
  EXPECT_EQ(w.spin.Text(), "50");
  EXPECT_EQ(w.Widget<QSpinBox>(w.spin)->value(), 50);
  EXPECT_EQ(w.events, (std::vector<std::string>{"Spin.OnChange"}));
}

TEST(QtView, SelectAllReachesTheLineEdit) {
  Window w;
  w.edit.SetText("12,5 мм");
  w.edit.SelectAll();
  EXPECT_EQ(w.Widget<QLineEdit>(w.edit)->selectedText(), QString::fromUtf8("12,5 мм"));
}

// Without a colour of its own, the edit uses the application palette's Base. Named colours are
// fixed RGB values. clBtnFace maps to the palette's Button colour, not to a fixed RGB.
TEST(QtView, LogicalColoursUseTheFusionPalette) {
  Window w;
  auto* line = w.Widget<QLineEdit>(w.edit);
  EXPECT_EQ(line->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
  w.edit.SetColor(vcl::clRed);
  EXPECT_EQ(line->palette().color(QPalette::Base), QColor(255, 0, 0));
  w.edit.SetColor(vcl::clYellow);
  EXPECT_EQ(line->palette().color(QPalette::Base), QColor(255, 255, 0));
  w.edit.SetColor(vcl::clBtnFace);
  EXPECT_EQ(line->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
}

// Trace of the final log. SetItemIndex(2) in code logs nothing. The user's activated(1) logs
// Combo.OnChange. The mouse click and SetChecked(false) each log Check.OnClick. The tab change
// logs Pages.OnChange, and SetActivePage(&page1) in code logs nothing more.
TEST(QtView, ChoicesChecksAndTabsFollowTheRules) {
  Window w;
  auto* combo = w.Widget<QComboBox>(w.combo);
  w.combo.SetItemIndex(2);
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_TRUE(w.events.empty());
  emit combo->activated(1);
  EXPECT_EQ(w.combo.ItemIndex(), 1);

  QTest::mouseClick(w.Widget<QCheckBox>(w.check), Qt::LeftButton);
  EXPECT_TRUE(w.check.Checked());
  w.check.SetChecked(false);
  EXPECT_FALSE(w.Widget<QCheckBox>(w.check)->isChecked());

  auto* tabs = w.view->WidgetOf(w.pages)->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("Вторая"));
  tabs->setCurrentIndex(1);  // as a click on the tab does
  EXPECT_EQ(w.pages.ActivePage(), &w.page2);
  EXPECT_FALSE(w.view->WidgetOf(w.page1)->isVisible());
  EXPECT_TRUE(w.view->WidgetOf(w.page2)->isVisible());
  w.pages.SetActivePage(&w.page1);
  EXPECT_EQ(tabs->currentIndex(), 0);
  // Exits depend on where focus lands during the clicks, so they are dropped before comparing.
  std::erase_if(w.events, [](const std::string& e) { return e.ends_with("OnExit"); });
  EXPECT_EQ(w.events, (std::vector<std::string>{"Combo.OnChange", "Check.OnClick", "Check.OnClick",
                                                "Pages.OnChange"}));
}

TEST(QtView, SpinTreeAndMemoMirrorTheirModels) {
  Window w;
  // 500 is above the range 1..128 set in the constructor, so the widget shows 128.
  w.spin.SetValue(500);
  EXPECT_EQ(w.Widget<QSpinBox>(w.spin)->value(), 128);

  vcl::TreeNode& a = w.tree.AddChild(nullptr, "1: Прямоугольный карман");
  w.tree.AddChild(&a, "Зигзаг");
  w.tree.AddChild(nullptr, "2: Цилиндрический карман");
  auto* tree = w.Widget<QTreeWidget>(w.tree);
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QString::fromUtf8("Зигзаг"));
  w.events.clear();
  // Selecting in the widget updates the model's Selected and logs one OnChange.
  tree->setCurrentItem(tree->topLevelItem(1));  // as the user's click does
  EXPECT_EQ(w.tree.Selected(), &w.tree.TopItem(1));
  EXPECT_EQ(w.events, (std::vector<std::string>{"Tree.OnChange"}));

  w.memo.AddLine("13.12.2005 14:03:17 - one");
  // The embedded newline makes this two lines, giving three lines in all.
  w.memo.AddLine("two\nthree");
  QApplication::processEvents();  // the lines reach the widget together
  EXPECT_EQ(w.Widget<QPlainTextEdit>(w.memo)->toPlainText(),
            QString::fromUtf8("13.12.2005 14:03:17 - one\ntwo\nthree"));
  w.memo.Clear();
  QApplication::processEvents();
  EXPECT_TRUE(w.Widget<QPlainTextEdit>(w.memo)->toPlainText().isEmpty());
}

// A run moves its bar hundreds of times a second: the widget paints a new position at most once
// a frame (40 ms), and the last one always reaches it.
TEST(QtView, ProgressBarPaintsOncePerFrameAndEndsOnTheLastPosition) {
  vcl::Form form{"Form"};
  vcl::ProgressBar bar{"Bar"};
  form.SetBounds(0, 0, 600, 100);
  bar.SetParent(&form);
  bar.SetBounds(0, 80, 600, 8);
  qtview::FormView view(form);
  view.Window()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.Window()));
  auto* widget = qobject_cast<QProgressBar*>(view.WidgetOf(bar));
  ASSERT_NE(widget, nullptr);
  int paints = 0;
  PaintCounter counter(*widget, paints);
  QApplication::processEvents();

  QElapsedTimer clock;
  clock.start();
  // Each step sleeps 0.5 ms and processes events, so 100 steps take at least 50 ms.
  for (int position = 1; position <= 100; ++position) {
    bar.SetPosition(position);
    QApplication::processEvents();  // as the run's progress report does
    QThread::usleep(500);
  }
  const qint64 loopMs = clock.elapsed();
  EXPECT_GE(widget->value(), 1);  // the first step after a quiet while shows at once
  // Integer division of the loop time by the 40 ms frame, plus two. For example, a 90 ms loop
  // allows 90/40 + 2 = 4 paints.
  EXPECT_LE(paints, loopMs / 40 + 2);
  // The last position may be held for the next frame, so the check waits up to 2 s for it.
  QTRY_COMPARE_WITH_TIMEOUT(widget->value(), 100, 2000);

  bar.SetPosition(0);  // the reset at the end of a run
  QTRY_COMPARE_WITH_TIMEOUT(widget->value(), 0, 2000);
  // The position 7 is clamped by the new range of 0..5, and both the maximum and the value must
  // reach the widget without waiting.
  bar.SetRange(0, 10);  // a new range shows at once, with the position it clamps
  bar.SetPosition(7);
  bar.SetRange(0, 5);
  EXPECT_EQ(widget->maximum(), 5);
  EXPECT_EQ(widget->value(), bar.Position());
}

// Expanding and collapsing in the widget must reach the model's Expanded, and must not rebuild the
// tree (the count stays 1).
TEST(QtView, ExpandingANodeReachesTheModel) {
  Window w;
  vcl::TreeNode& a = w.tree.AddChild(nullptr, "1: Прямоугольный карман");
  w.tree.AddChild(&a, "Зигзаг");
  auto* tree = w.Widget<QTreeWidget>(w.tree);
  tree->expandItem(tree->topLevelItem(0));
  QApplication::processEvents();
  EXPECT_TRUE(a.Expanded());
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
  tree->collapseItem(tree->topLevelItem(0));
  QApplication::processEvents();
  EXPECT_FALSE(a.Expanded());
}

// The widget's items hold the model's nodes in order, with their texts and expansion.
void ExpectSameTree(const vcl::TreeView& model, QTreeWidget& widget) {
  // A std::function so that the lambda can call itself. An ASSERT here returns only from the
  // current call, so checking goes on with the sibling nodes.
  std::function<void(const vcl::TreeNode&, QTreeWidgetItem&)> same = [&](const vcl::TreeNode& node,
                                                                         QTreeWidgetItem& item) {
    ASSERT_EQ(item.text(0), QString::fromStdString(node.Text()));
    ASSERT_EQ(item.childCount(), node.Count()) << node.Text();
    // Expansion is compared only on nodes that have children.
    if (node.Count() > 0) {
      ASSERT_EQ(item.isExpanded(), node.Expanded()) << node.Text();
    }
    for (int i = 0; i < node.Count(); ++i) same(node.Item(i), *item.child(i));
  };
  ASSERT_EQ(widget.topLevelItemCount(), model.TopCount());
  for (int i = 0; i < model.TopCount(); ++i) same(model.TopItem(i), *widget.topLevelItem(i));
}

// A node added or changed is mirrored on its own: the items already there stay (a tree of
// thousands of pockets is not built anew for each one); deleting and bulk changes build it
// once; the widget always shows the model.
TEST(QtView, TreeFollowsEachNodeAndBuildsBulkChangesOnce) {
  Window w;
  auto* tree = w.Widget<QTreeWidget>(w.tree);
  vcl::TreeNode& first = w.tree.AddChild(nullptr, "1: Прямоугольный карман");
  // Kept to prove that later changes reuse this very item instead of rebuilding the list.
  QTreeWidgetItem* firstItem = tree->topLevelItem(0);
  for (int p = 2; p <= 300; ++p) {
    vcl::TreeNode& pocket = w.tree.AddChild(nullptr, std::to_string(p) + ": Обобщенный карман");
    pocket.SetImageIndex(0);
    for (const char* op : {"Зиг", "Зиг-Заг", "Петля"})
      w.tree.AddChild(&pocket, op).SetImageIndex(1);
    // Every third pocket is expanded, so expanded and collapsed nodes are both checked.
    if (p % 3 == 0) pocket.SetExpanded(true);
  }
  // The new node goes before first, which moves first to index 1, where 479 finds its old item.
  w.tree.Insert(&first, "Все карманы:");
  first.SetText("1: Цилиндрический карман");
  w.tree.AddChild(&first, "Трохоида");
  first.SetExpanded(true);
  w.tree.UserSelect(&w.tree.TopItem(5).Item(1));
  EXPECT_EQ(tree->topLevelItem(1), firstItem);  // the first item was never made anew
  ExpectSameTree(w.tree, *tree);
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(5)->child(1));

  // Deleting the children of node 5 removes the selected node, so the widget is left with no
  // current item.
  w.tree.DeleteChildren(w.tree.TopItem(5));
  w.tree.Delete(w.tree.TopItem(7));
  ExpectSameTree(w.tree, *tree);
  EXPECT_EQ(tree->currentItem(), nullptr);

  w.tree.BeginUpdate();
  w.tree.Clear();
  for (int p = 1; p <= 50; ++p) w.tree.AddChild(nullptr, std::to_string(p));
  // The count is still the last one shown. First plus pockets 2..300 is 300, the insert makes 301,
  // and the delete of node 7 brings it back to 300.
  EXPECT_EQ(tree->topLevelItemCount(), 300);  // nothing shown before the bracket closes
  w.tree.EndUpdate();
  ExpectSameTree(w.tree, *tree);
}

// The folder list and file list share one scratch directory holding sub/program.drl.
TEST(QtView, FolderListOpensOnDoubleClickAndTheFileListFollows) {
  namespace fs = std::filesystem;
  const testutil::ScratchDir scratch("wb_qt_files");
  const fs::path& root = scratch.Path();
  fs::create_directories(root / "sub");
  std::ofstream(root / "sub" / "program.drl") << "x";
  vcl::Form form("Form");
  form.SetBounds(0, 0, 300, 300);
  vcl::DirectoryListBox dirs("Dirs");
  vcl::FileListBox files("Files");
  dirs.SetParent(&form);
  dirs.SetBounds(0, 0, 150, 300);
  files.SetParent(&form);
  files.SetBounds(150, 0, 150, 300);
  // Linking the file list makes it follow the folder list's directory, filtered by the *.drl mask.
  dirs.SetFileList(&files);
  files.SetMask("*.drl");
  dirs.SetDirectory(root.string());
  qtview::FormView view(form);
  auto* list = qobject_cast<QListWidget*>(view.WidgetOf(dirs));
  ASSERT_NE(list, nullptr);
  const QList<QListWidgetItem*> found = list->findItems("sub", Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  // The double click is emitted directly on the "sub" item, as a user's double click would be.
  emit list->itemDoubleClicked(found.front());
  QApplication::processEvents();
  EXPECT_EQ(dirs.Directory(), (root / "sub").string());
  auto* fileList = qobject_cast<QListWidget*>(view.WidgetOf(files));
  ASSERT_EQ(fileList->count(), 1);
  EXPECT_EQ(fileList->item(0)->text(), "program.drl");
  EXPECT_EQ(list->currentRow(), dirs.ItemIndex());
}

// Qt's override cursor is a stack. Setting the hourglass twice and the default once leaves none,
// so the port keeps one value rather than stacking.
TEST(QtPorts, CursorIsOneValueAndFiltersConvert) {
  qtview::QtUiPorts ports;
  ports.SetCursor(vcl::Cursor::kHourGlass);
  ports.SetCursor(vcl::Cursor::kHourGlass);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  ports.SetCursor(vcl::Cursor::kDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(qtview::QtUiPorts::QtFilter("Текстовые файлы|*.txt|Все файлы|*.*"),
            "Текстовые файлы (*.txt);;Все файлы (*.*)");
  EXPECT_EQ(qtview::QtUiPorts::QtFilter("Программы|*.drl;*.stp"), "Программы (*.drl *.stp)");
}

// The timer is 30 ms away. WaitForEvents must sleep until an event comes, so few calls pass before
// it fires.
TEST(QtPorts, WaitForEventsSleepsUntilAnEventComes) {
  qtview::QtUiPorts ports;
  QCoreApplication::processEvents();  // whatever earlier tests left waiting
  bool fired = false;
  QTimer::singleShot(30, [&] { fired = true; });
  int calls = 0;
  while (!fired) {
    ports.WaitForEvents();
    ++calls;
  }
  // A loop that spun would come round thousands of times before the timer.
  EXPECT_LT(calls, 50);
}

TEST(QtPorts, YesNoBoxAnswersWithTheButtonPressed) {
  // No parent window. "Workbench" is the ports' own title, used for boxes whose kind has none.
  qtview::QtUiPorts ports(nullptr, "Workbench");
  QString title;
  QStringList captions;
  WhenBoxOpens([&](QMessageBox& box) {
    title = box.windowTitle();
    for (QAbstractButton* b : box.buttons()) captions << b->text();
    // Clicked by caption, since the order of the box's buttons is not checked.
    for (QAbstractButton* b : box.buttons()) {
      if (b->text() == "No") b->click();
    }
  });
  EXPECT_EQ(ports.ShowMessage({"Вы действительно хотите очистить журнал событий ?", "",
                               vcl::MsgIcon::kConfirmation, vcl::MsgButtons::kYesNo}),
            vcl::ModalResult::kNo);
  EXPECT_EQ(title, "Подтверждение");
  // Sorted so that the comparison does not depend on the order the box lays its buttons out in.
  captions.sort();
  EXPECT_EQ(captions, (QStringList{"No", "Yes"}));
}

// Boxes without a title of their own carry their kind's Russian title; the keys keep the
// English captions the window's questions name.
TEST(QtPorts, BoxTitlesAreRussian) {
  // kNone has no title of its own, so it falls back to the title given to the ports at 583.
  const struct {
    vcl::MsgIcon icon;
    const char* title;
  } cases[] = {{vcl::MsgIcon::kError, "Ошибка"},
               {vcl::MsgIcon::kWarning, "Предупреждение"},
               {vcl::MsgIcon::kInformation, "Информация"},
               {vcl::MsgIcon::kConfirmation, "Подтверждение"},
               {vcl::MsgIcon::kNone, "Workbench"}};
  qtview::QtUiPorts ports(nullptr, "Workbench");
  for (const auto& c : cases) {
    QString title;
    QStringList captions;
    WhenBoxOpens([&](QMessageBox& box) {
      title = box.windowTitle();
      for (QAbstractButton* b : box.buttons()) captions << b->text();
      // Whichever button comes first closes the box; the answer is not checked.
      box.buttons().front()->click();
    });
    ports.ShowMessage({"Текст", "", c.icon, vcl::MsgButtons::kOkCancel});
    EXPECT_EQ(title, QString::fromUtf8(c.title));
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"Cancel", "OK"}));
  }
}

}  // namespace

// InitGoogleTest runs first and takes its flags out of argv before Qt sees the arguments.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A QApplication, not a QCoreApplication, since these tests create widgets.
  QApplication app(argc, argv);
  // Fusion is set before any test, so the palette checks compare against the Fusion palette.
  qtview::UseFusionStyle(app);
  return RUN_ALL_TESTS();
}
