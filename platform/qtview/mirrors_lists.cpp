// Mirrors of the list-like controls and of the containers with an inner area: combo box,
// list box, page control with its pages, tree view, scroll box.

#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTabBar>
#include <QTreeWidget>
#include <algorithm>
#include <unordered_map>

#include "platform/qtview/form_view.h"
#include "platform/qtview/mirror.h"
#include "platform/vcl/vcl.h"

namespace qtview {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A list that drops down shows its colour on its face, beside the arrow, as an edit does in
// its text area: the style would paint the whole face as a key, in the button colour.
class ComboWidget : public FocusedWheel<QComboBox> {
 public:
  using FocusedWheel::FocusedWheel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (!isEditable()) {
      const QRect face =
          style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
      painter.fillRect(face, palette().brush(QPalette::Base));
    }
    // The text alone, not etched when disabled: a list whose text has the colour of its face
    // shows none.
    option.state |= QStyle::State_Enabled;
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  }
};

class ComboMirror : public Mirror {
 public:
  ComboMirror(FormView& view, vcl::ComboBox& model, QWidget* parent)
      : Mirror(view, model, new ComboWidget(parent)), combo_(model) {
    auto* w = static_cast<QComboBox*>(Widget());
    QObject::connect(w, &QComboBox::activated, w, [this](int index) {
      combo_.UserSelect(index);
      Sync(vcl::Change::kItemIndex);
    });
  }

 protected:
  ColorRole Role() const override { return ColorRole::kDropDown; }
  void Sync(vcl::Change change) override {
    auto* w = static_cast<QComboBox*>(Widget());
    const QSignalBlocker block(w);
    if (change == vcl::Change::kItems) {
      w->clear();
      for (const std::string& item : combo_.Items()) w->addItem(Q(item));
    }
    if (change == vcl::Change::kItems || change == vcl::Change::kItemIndex) {
      w->setCurrentIndex(combo_.ItemIndex());
    }
    Mirror::Sync(change);
  }

 private:
  vcl::ComboBox& combo_;
};

class ListMirror : public Mirror {
 public:
  ListMirror(FormView& view, vcl::ListBox& model, QWidget* parent)
      : Mirror(view, model, new QListWidget(parent)), list_(model) {
    auto* w = static_cast<QListWidget*>(Widget());
    QObject::connect(w, &QListWidget::currentRowChanged, w, [this](int row) {
      list_.UserSelect(row);
      Sync(vcl::Change::kItemIndex);
    });
    QObject::connect(w, &QListWidget::itemDoubleClicked, w, [this, w](QListWidgetItem* item) {
      // After Qt is done with the item: a folder list fills itself anew on a double click.
      const int row = w->row(item);
      QMetaObject::invokeMethod(
          w,
          [this, row] {
            list_.UserDoubleClick(row);
            Sync(vcl::Change::kItemIndex);
          },
          Qt::QueuedConnection);
    });
  }

 protected:
  ColorRole Role() const override { return ColorRole::kTextArea; }
  void Sync(vcl::Change change) override {
    auto* w = static_cast<QListWidget*>(Widget());
    const QSignalBlocker block(w);
    if (change == vcl::Change::kItems) {
      w->clear();
      for (const std::string& item : list_.Items()) w->addItem(Q(item));
    }
    if (change == vcl::Change::kItems || change == vcl::Change::kItemIndex) {
      w->setCurrentRow(list_.ItemIndex());
    }
    Mirror::Sync(change);
  }

 private:
  vcl::ListBox& list_;
};

// The page control: a tab row over an area where the pages sit at their model bounds.
class PageControlMirror : public Mirror {
 public:
  PageControlMirror(FormView& view, vcl::PageControl& model, QWidget* parent)
      : Mirror(view, model, new QFrame(parent)), pages_(model) {
    auto* frame = static_cast<QFrame*>(Widget());
    frame->setFrameShape(QFrame::StyledPanel);
    tabs_ = new QTabBar(frame);
    // A click leaves the focus move to the model (UserSelectPage), so that the exit
    // handlers of the control left run once; the Tab key still reaches the tab row.
    tabs_->setFocusPolicy(Qt::TabFocus);
    frame->setFocusProxy(tabs_);
    tabs_->setDrawBase(false);
    QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this](int index) {
      // A tab click is a focus move to the page control first (OnExit of what is left);
      // the model keeps the page when an exit handler keeps the focus.
      pages_.UserSelectPage(index);
      Sync(vcl::Change::kActivePage);
    });
  }

  bool ChildVisible(const vcl::Control& child) const override {
    return &child == pages_.ActivePage();
  }
  // A page's caption changed: the tab row only (the pages' widgets may still be in the
  // making, and building them here would build them twice).
  void SyncTabs() { ShowTabs(true); }

 protected:
  void Sync(vcl::Change change) override {
    if (change == vcl::Change::kChildren || change == vcl::Change::kActivePage) {
      ShowTabs(change == vcl::Change::kChildren);
    }
    if (change == vcl::Change::kBounds) {
      tabs_->setGeometry(0, 0, pages_.Width(), vcl::PageControl::kTabHeight);
    }
    Mirror::Sync(change);
  }

 private:
  void ShowTabs(bool texts) {
    const QSignalBlocker block(tabs_);
    if (texts) {
      while (tabs_->count() > 0) tabs_->removeTab(0);
      for (vcl::TabSheet* page : pages_.Pages()) tabs_->addTab(Q(page->Caption()));
    }
    tabs_->setCurrentIndex(pages_.ActivePageIndex());
    for (vcl::TabSheet* page : pages_.Pages()) {
      if (QWidget* w = view_.WidgetOf(*page))
        w->setVisible(page->Visible() && page == pages_.ActivePage());
    }
  }

  vcl::PageControl& pages_;
  QTabBar* tabs_;
};

class TabSheetMirror : public Mirror {
 public:
  TabSheetMirror(FormView& view, vcl::TabSheet& model, QWidget* parent)
      : Mirror(view, model, new QWidget(parent)), page_(model) {}

 protected:
  void SyncCaption() override {
    if (page_.Owner() == nullptr) return;
    if (auto* owner = dynamic_cast<PageControlMirror*>(view_.MirrorOf(page_.Owner()))) {
      owner->SyncTabs();
    }
  }

 private:
  vcl::TabSheet& page_;
};

class TreeMirror : public Mirror {
 public:
  TreeMirror(FormView& view, vcl::TreeView& model, QWidget* parent)
      : Mirror(view, model, new QTreeWidget(parent)), tree_(model) {
    auto* w = static_cast<QTreeWidget*>(Widget());
    w->setHeaderHidden(true);
    w->setColumnCount(1);
    // Every row is one line with one icon: the view then places a changed row without
    // measuring every row above it.
    w->setUniformRowHeights(true);
    QObject::connect(w, &QTreeWidget::currentItemChanged, w,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                       if (syncing_) return;
                       tree_.UserSelect(NodeOf(current));
                       Sync(vcl::Change::kSelection);
                     });
    QObject::connect(w, &QTreeWidget::itemDoubleClicked, w,
                     [this](QTreeWidgetItem*, int) { tree_.OnDblClick(tree_); });
    QObject::connect(w, &QTreeWidget::itemExpanded, w, [this](QTreeWidgetItem* item) {
      if (vcl::TreeNode* node = NodeOf(item); node != nullptr && !syncing_) {
        node->SetExpanded(true);
      }
    });
    QObject::connect(w, &QTreeWidget::itemCollapsed, w, [this](QTreeWidgetItem* item) {
      if (vcl::TreeNode* node = NodeOf(item); node != nullptr && !syncing_) {
        node->SetExpanded(false);
      }
    });
  }

 protected:
  ColorRole Role() const override { return ColorRole::kTextArea; }
  void Sync(vcl::Change change) override {
    if (change == vcl::Change::kNodes) Follow(tree_.LastNodeChange());
    if (change == vcl::Change::kSelection || change == vcl::Change::kNodes) {
      auto* w = static_cast<QTreeWidget*>(Widget());
      syncing_ = true;
      const auto it = itemOf_.find(tree_.Selected());
      w->setCurrentItem(it == itemOf_.end() ? nullptr : it->second.item);
      syncing_ = false;
      // The view opens the parents of the node it shows: the model learns of it.
      for (vcl::TreeNode* p = tree_.Selected() ? tree_.Selected()->Parent() : nullptr; p != nullptr;
           p = p->Parent()) {
        const auto shown = itemOf_.find(p);
        if (shown != itemOf_.end() && shown->second.item->isExpanded()) p->SetExpanded(true);
      }
    }
    Mirror::Sync(change);
  }

 private:
  vcl::TreeNode* NodeOf(QTreeWidgetItem* item) const {
    const auto it = nodeOf_.find(item);
    return it == nodeOf_.end() ? nullptr : it->second;
  }

  // Icons are made once per image index until the tree is built anew.
  const QIcon& Icon(int index) {
    if (index < 0) index = -1;
    const auto [it, made] = icons_.try_emplace(index);
    if (made) it->second = ImageListIcon(tree_.Images(), index);
    return it->second;
  }

  // One node added or changed is mirrored on its own; anything else builds the tree anew.
  void Follow(const vcl::NodeChange& change) {
    if (change.kind == vcl::NodeChange::kAdded && Add(*change.node)) return;
    if (change.kind == vcl::NodeChange::kChanged && Update(*change.node)) return;
    Rebuild();
  }

  QTreeWidgetItem* NewItem(vcl::TreeNode& node) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, Q(node.Text()));
    item->setIcon(0, Icon(node.ImageIndex()));
    itemOf_[&node] = {item, node.ImageIndex()};
    nodeOf_[item] = &node;
    return item;
  }

  bool Add(const vcl::TreeNode& added) {
    auto& node = const_cast<vcl::TreeNode&>(added);
    if (node.Count() > 0) return false;
    vcl::TreeNode* parent = node.Parent();
    QTreeWidgetItem* parentItem = nullptr;
    if (parent != nullptr) {
      const auto it = itemOf_.find(parent);
      if (it == itemOf_.end()) return false;
      parentItem = it->second.item;
    }
    const int siblings = parent != nullptr ? parent->Count() : tree_.TopCount();
    const vcl::TreeNode& last =
        parent != nullptr ? parent->Item(siblings - 1) : tree_.TopItem(siblings - 1);
    const int index = &last == &node ? siblings - 1 : node.Index();
    auto* w = static_cast<QTreeWidget*>(Widget());
    const int itemCount = parentItem != nullptr ? parentItem->childCount() : w->topLevelItemCount();
    if (itemCount != siblings - 1) return false;  // the widget and the model parted
    syncing_ = true;
    const QSignalBlocker block(w);
    QTreeWidgetItem* item = NewItem(node);
    if (parentItem != nullptr) {
      parentItem->insertChild(index, item);
      // An item takes its expansion only once it has children.
      if (parent->Expanded() && !parentItem->isExpanded()) parentItem->setExpanded(true);
    } else {
      w->insertTopLevelItem(index, item);
    }
    syncing_ = false;
    return true;
  }

  bool Update(const vcl::TreeNode& changed) {
    const auto it = itemOf_.find(&changed);
    if (it == itemOf_.end()) return false;
    QTreeWidgetItem* item = it->second.item;
    syncing_ = true;
    const QSignalBlocker block(Widget());
    const QString text = Q(changed.Text());
    if (item->text(0) != text) item->setText(0, text);
    if (it->second.image != changed.ImageIndex()) {
      it->second.image = changed.ImageIndex();
      item->setIcon(0, Icon(changed.ImageIndex()));
    }
    if (item->isExpanded() != changed.Expanded()) item->setExpanded(changed.Expanded());
    syncing_ = false;
    return true;
  }

  void Rebuild() {
    auto* w = static_cast<QTreeWidget*>(Widget());
    syncing_ = true;
    const QSignalBlocker block(w);
    w->clear();
    itemOf_.clear();
    nodeOf_.clear();
    icons_.clear();
    std::vector<QTreeWidgetItem*> expand;
    auto add = [&](auto& self, vcl::TreeNode& node, QTreeWidgetItem* parent) -> void {
      QTreeWidgetItem* item = NewItem(node);
      if (parent != nullptr) {
        parent->addChild(item);
      } else {
        w->addTopLevelItem(item);
      }
      if (node.Expanded()) expand.push_back(item);
      for (int i = 0; i < node.Count(); ++i) self(self, node.Item(i), item);
    };
    for (int i = 0; i < tree_.TopCount(); ++i) add(add, tree_.TopItem(i), nullptr);
    for (QTreeWidgetItem* item : expand) item->setExpanded(true);
    syncing_ = false;
  }

  struct Shown {
    QTreeWidgetItem* item = nullptr;
    int image = -1;  // the image index its icon shows
  };

  vcl::TreeView& tree_;
  std::unordered_map<const vcl::TreeNode*, Shown> itemOf_;
  std::unordered_map<QTreeWidgetItem*, vcl::TreeNode*> nodeOf_;
  std::unordered_map<int, QIcon> icons_;
  bool syncing_ = false;
};

// A scroll box: the children sit on a content widget that grows to hold them; the
// viewport's size is the model's client size.
class ScrollBoxMirror : public Mirror {
 public:
  ScrollBoxMirror(FormView& view, vcl::ScrollBox& model, QWidget* parent)
      : Mirror(view, model, new QScrollArea(parent)), box_(model) {
    auto* area = static_cast<QScrollArea*>(Widget());
    area->setWidgetResizable(false);
    content_ = new QWidget;
    area->setWidget(content_);
    area->viewport()->installEventFilter(&filter_);
    filter_.mirror = this;
  }

  QWidget* ChildHost() const override { return content_; }

  void ChildGeometryChanged() override {
    int right = 0, bottom = 0;
    for (vcl::Control* c : box_.Children()) {
      if (!c->Visible()) continue;
      right = std::max(right, c->Left() + c->Width());
      bottom = std::max(bottom, c->Top() + c->Height());
    }
    auto* area = static_cast<QScrollArea*>(Widget());
    content_->resize(std::max(right, area->viewport()->width()),
                     std::max(bottom, area->viewport()->height()));
  }

  void ViewportResized() {
    auto* area = static_cast<QScrollArea*>(Widget());
    box_.ViewClientSizeChanged(area->viewport()->width(), area->viewport()->height());
    ChildGeometryChanged();
  }

 private:
  struct Filter : QObject {
    ScrollBoxMirror* mirror = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Resize && mirror != nullptr) mirror->ViewportResized();
      return QObject::eventFilter(watched, event);
    }
  };

  vcl::ScrollBox& box_;
  QWidget* content_;
  Filter filter_;
};

}  // namespace

std::unique_ptr<Mirror> CreateListMirror(FormView& view, vcl::Control& model, QWidget* parent) {
  if (auto* combo = dynamic_cast<vcl::ComboBox*>(&model)) {
    return std::make_unique<ComboMirror>(view, *combo, parent);
  }
  if (auto* list = dynamic_cast<vcl::ListBox*>(&model)) {
    return std::make_unique<ListMirror>(view, *list, parent);
  }
  if (auto* pages = dynamic_cast<vcl::PageControl*>(&model)) {
    return std::make_unique<PageControlMirror>(view, *pages, parent);
  }
  if (auto* page = dynamic_cast<vcl::TabSheet*>(&model)) {
    return std::make_unique<TabSheetMirror>(view, *page, parent);
  }
  if (auto* tree = dynamic_cast<vcl::TreeView*>(&model)) {
    return std::make_unique<TreeMirror>(view, *tree, parent);
  }
  if (auto* box = dynamic_cast<vcl::ScrollBox*>(&model)) {
    return std::make_unique<ScrollBoxMirror>(view, *box, parent);
  }
  return nullptr;
}

}  // namespace qtview
