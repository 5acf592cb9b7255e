/*
 * Tests the widget layer: tree nodes with their data, order and selection events; controls aligned
 * inside their container; client sizes reported by a view; pages in a page control; and the rules
 * of a progress bar, timer and menu item. Event handlers are lambdas that count their calls, and
 * each test checks bounds and counts after driving the widgets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/vcl.h"

namespace {

struct Pocket {
  int number;
};

// The fixture counts every OnChange of the tree in changes, so each test can check how many
// selection events fired.
class PocketTree : public ::testing::Test {
 protected:
  PocketTree() {
    tree.OnChange = [this](vcl::Component&) { ++changes; };
  }
  vcl::TreeView tree{"PocketTreeView"};
  int changes = 0;
};

TEST_F(PocketTree, NodesKeepTextDataLevelsAndOrder) {
  Pocket p1{1}, p2{2};
  vcl::TreeNode& n1 = tree.AddChild(nullptr, "1: Прямоугольный карман");
  n1.SetData(&p1);
  vcl::TreeNode& n2 = tree.AddChild(nullptr, "2: Цилиндрический карман");
  n2.SetData(&p2);
  // Insert puts the new node before n1 on the same level, which makes it first and moves n1 to
  // index 1.
  vcl::TreeNode& all = tree.Insert(&n1, "Все карманы:");
  vcl::TreeNode& op = tree.AddChild(&n2, "Зигзаг");
  op.SetImageIndex(3);

  std::vector<std::string> texts;
  for (vcl::TreeNode* n : tree.AllNodes()) texts.push_back(n->Text());
  EXPECT_EQ(texts, (std::vector<std::string>{"Все карманы:", "1: Прямоугольный карман",
                                             "2: Цилиндрический карман", "Зигзаг"}));
  // Data<T> hands back the stored pointer only when it was set with a T*; a node given no data
  // answers nullptr.
  EXPECT_EQ(all.Data<Pocket>(), nullptr);
  EXPECT_EQ(n2.Data<Pocket>(), &p2);
  EXPECT_EQ(n2.Data<int>(), nullptr) << "data of another type is not handed out";
  // Root nodes are level 0, so a child of n2 is level 1.
  EXPECT_EQ(op.Level(), 1);
  EXPECT_EQ(op.Parent(), &n2);
  EXPECT_EQ(n1.Index(), 1);
  EXPECT_EQ(n1.NextSibling(), &n2);
  EXPECT_EQ(op.ImageIndex(), 3);
  EXPECT_EQ(changes, 0) << "building the tree selects nothing";
}

TEST_F(PocketTree, SelectionChangesFireOnceAndBulkChangesFireNothing) {
  vcl::TreeNode& a = tree.AddChild(nullptr, "a");
  vcl::TreeNode& b = tree.AddChild(nullptr, "b");
  // Selecting the node that is already selected fires nothing, so only this call and UserSelect
  // count.
  tree.SetSelected(&a);
  tree.SetSelected(&a);
  tree.UserSelect(&b);
  EXPECT_EQ(changes, 2);

  // Inside BeginUpdate and EndUpdate neither selecting nor clearing fires, and EndUpdate fires
  // nothing afterwards either.
  tree.BeginUpdate();
  tree.SetSelected(&a);
  tree.Clear();
  tree.EndUpdate();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(tree.Selected(), nullptr);
  EXPECT_EQ(tree.Count(), 0);
}

TEST_F(PocketTree, DeletingTheSelectedBranchLeavesNoSelection) {
  vcl::TreeNode& pocket = tree.AddChild(nullptr, "1");
  vcl::TreeNode& op = tree.AddChild(&pocket, "op");
  tree.AddChild(nullptr, "2");
  tree.SetSelected(&op);
  changes = 0;
  // The selected node goes with its branch, so the selection clears with one OnChange; the parent
  // node itself stays.
  tree.DeleteChildren(pocket);
  EXPECT_EQ(tree.Selected(), nullptr);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(pocket.Count(), 0);
  EXPECT_EQ(tree.Count(), 2);
}

TEST(Layout, AlignedChildrenFollowTheirContainerAndFireOnResize) {
  vcl::Form form("Form");
  vcl::Panel top("Top"), bottom("Bottom"), left("Left"), client("Client");
  vcl::Splitter splitter("Splitter");
  for (vcl::Control* c : {static_cast<vcl::Control*>(&top), static_cast<vcl::Control*>(&bottom),
                          static_cast<vcl::Control*>(&left), static_cast<vcl::Control*>(&splitter),
                          static_cast<vcl::Control*>(&client)}) {
    c->SetParent(&form);
  }
  top.SetHeight(30);
  bottom.SetHeight(20);
  left.SetBounds(0, 0, 190, 10);
  splitter.SetBounds(190, 0, 3, 10);
  top.SetAlign(vcl::Align::kTop);
  bottom.SetAlign(vcl::Align::kBottom);
  left.SetAlign(vcl::Align::kLeft);
  splitter.SetAlign(vcl::Align::kLeft);
  client.SetAlign(vcl::Align::kClient);
  int clientResizes = 0;
  client.OnResize = [&](vcl::Component&) { ++clientResizes; };

  // With the form 800 by 576, top takes rows 0 to 30 and bottom the last 20 from y 556, leaving
  // 526 rows from y 30. Left keeps its width of 190, the splitter its 3 after it, and client gets
  // the rest: x 193, width 800 - 193 = 607.
  form.SetBounds(0, 0, 800, 576);
  EXPECT_EQ(top.Bounds(), (vcl::Rect{0, 0, 800, 30}));
  EXPECT_EQ(bottom.Bounds(), (vcl::Rect{0, 556, 800, 20}));
  EXPECT_EQ(left.Bounds(), (vcl::Rect{0, 30, 190, 526}));
  EXPECT_EQ(splitter.Bounds(), (vcl::Rect{190, 30, 3, 526}));
  EXPECT_EQ(client.Bounds(), (vcl::Rect{193, 30, 607, 526}));
  EXPECT_EQ(clientResizes, 1);

  // Dragging by 50 widens left to 240 and moves the splitter to 240, so client starts at 243 with
  // width 800 - 243 = 557.
  splitter.UserDrag(50);
  EXPECT_EQ(left.Width(), 240);
  EXPECT_EQ(splitter.Left(), 240);
  EXPECT_EQ(client.Bounds(), (vcl::Rect{243, 30, 557, 526}));
  EXPECT_EQ(clientResizes, 2);

  // Hiding bottom hands its 20 rows to client: 526 + 20 = 546.
  bottom.SetVisible(false);
  EXPECT_EQ(client.Height(), 546);
}

TEST(Layout, ClientSizeReportedByTheViewFiresOnResize) {
  vcl::ScrollBox box("ScrollBox");
  box.SetBounds(0, 0, 300, 200);
  int resizes = 0;
  box.OnResize = [&](vcl::Component&) { ++resizes; };
  // The view's report of 283 by 200 sets the client width and fires OnResize. The 17 it leaves out
  // stays out after SetWidth: 400 - 17 = 383.
  box.ViewClientSizeChanged(283, 200);  // a vertical scroll bar came
  EXPECT_EQ(box.ClientWidth(), 283);
  EXPECT_EQ(resizes, 1);
  box.SetWidth(400);
  EXPECT_EQ(box.ClientWidth(), 383);
  EXPECT_EQ(resizes, 2);
}

TEST(Layout, PagesFillTheClientAreaOfTheirPageControl) {
  vcl::PageControl pages("Pages");
  vcl::TabSheet page("Page");
  // Adding the first page makes it active, and it is sized to the page control's client area.
  pages.AddPage(page);
  int pageResizes = 0;
  page.OnResize = [&](vcl::Component&) { ++pageResizes; };
  pages.SetBounds(0, 0, 500, 400);
  EXPECT_EQ(page.Width(), pages.ClientWidth());
  EXPECT_EQ(page.Height(), pages.ClientHeight());
  EXPECT_EQ(pageResizes, 1);
  EXPECT_EQ(pages.ActivePage(), &page);
}

TEST(Components, ProgressBarClampsAndTimerTicksOnlyWhenEnabled) {
  vcl::ProgressBar bar("ProgressBar");
  // Positions are clamped here to 0..100: 150 becomes 100 and -3 becomes 0.
  bar.SetPosition(150);
  EXPECT_EQ(bar.Position(), 100);
  bar.SetPosition(-3);
  EXPECT_EQ(bar.Position(), 0);

  vcl::Timer timer("ShowMemTimer");
  timer.SetInterval(100);
  int ticks = 0;
  timer.OnTimer = [&](vcl::Component&) { ++ticks; };
  // The timer starts enabled, so the first tick counts and the tick after SetEnabled(false) does
  // not.
  timer.Tick();
  timer.SetEnabled(false);
  timer.Tick();
  EXPECT_EQ(ticks, 1);

  vcl::MenuItem item("PocketPopupMenuItem5", "Экспорт");
  int clicks = 0;
  item.OnClick = [&](vcl::Component&) { ++clicks; };
  item.SetEnabled(false);
  // A click on a disabled item is dropped.
  item.UserClick();
  item.SetEnabled(true);
  item.UserClick();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
