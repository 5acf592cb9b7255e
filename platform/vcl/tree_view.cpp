/*
 * Keeps a tree of nodes in which each view owns its top-level nodes in roots_ and each node owns
 * its children, both as unique_ptr vectors, while nodes hold raw pointers to their parent and
 * owner. Every node edit goes through TreeView::NodesChanged. That call either notifies kNodes at
 * once, with LastNodeChange naming the single edit, or, between BeginUpdate and EndUpdate, only
 * marks the tree dirty so that one notification is sent at the outermost EndUpdate. The selection
 * is a raw pointer into the tree, so each deleting path clears it before nodes are destroyed and
 * reports the loss after the node notification.
 */
#include "platform/vcl/tree_view.h"

#include <algorithm>

namespace vcl {

// ---- TreeNode --------------------------------------------------------------------------------

TreeNode::TreeNode(Token, TreeView& owner, TreeNode* parent, std::string text)
    : owner_(&owner), parent_(parent), text_(std::move(text)) {}

void TreeNode::SetText(std::string text) {
  // Each setter returns early on an equal value, so only a real edit reaches NodesChanged as a
  // kChanged of this node.
  if (text == text_) return;
  text_ = std::move(text);
  owner_->NodesChanged({NodeChange::kChanged, this});
}

void TreeNode::SetImageIndex(int index) {
  if (index == imageIndex_) return;
  imageIndex_ = index;
  owner_->NodesChanged({NodeChange::kChanged, this});
}

void TreeNode::SetSelectedIndex(int index) {
  if (index == selectedIndex_) return;
  selectedIndex_ = index;
  owner_->NodesChanged({NodeChange::kChanged, this});
}

int TreeNode::Level() const {
  int level = 0;
  // Counts ancestors: a child of a top-level node has one, so its Level is 1.
  for (const TreeNode* p = parent_; p != nullptr; p = p->parent_) ++level;
  return level;
}

int TreeNode::Index() const {
  // Linear search of the sibling vector; -1 only if this node is not among them.
  const auto& siblings = owner_->SiblingsOf(parent_);
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

TreeNode* TreeNode::NextSibling() const {
  const auto& siblings = owner_->SiblingsOf(parent_);
  const int i = Index();
  // With three siblings and i = 2, the test 3 < 3 fails and the result is nullptr.
  return i + 1 < static_cast<int>(siblings.size()) ? siblings[i + 1].get() : nullptr;
}

TreeNode* TreeNode::PrevSibling() const {
  const int i = Index();
  return i > 0 ? owner_->SiblingsOf(parent_)[i - 1].get() : nullptr;
}

void TreeNode::SetExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  owner_->NodesChanged({NodeChange::kChanged, this});
}

// ---- TreeView --------------------------------------------------------------------------------

TreeView::TreeView(std::string name) : Control(std::move(name)) { SetColor(clWindow); }

TreeView::~TreeView() {
  // No events while the control goes away.
  ++updateDepth_;
  // The selection is dropped before the nodes are freed, so selected_ never dangles; SelectionLost
  // is not called here.
  selected_ = nullptr;
  roots_.clear();
}

std::vector<std::unique_ptr<TreeNode>>& TreeView::SiblingsOf(TreeNode* parent) {
  return parent == nullptr ? roots_ : parent->children_;
}

TreeNode& TreeView::AddChild(TreeNode* parent, std::string text) {
  auto& siblings = SiblingsOf(parent);
  // The node gets this view as owner and `parent` as its parent; only TreeView can make the Token.
  siblings.push_back(std::make_unique<TreeNode>(TreeNode::Token(), *this, parent, std::move(text)));
  NodesChanged({NodeChange::kAdded, siblings.back().get()});
  return *siblings.back();
}

TreeNode& TreeView::Insert(TreeNode* sibling, std::string text) {
  if (sibling == nullptr) return AddChild(nullptr, std::move(text));
  auto& siblings = SiblingsOf(sibling->parent_);
  // Inserting at the sibling's own index puts the new node before it: siblings A, B, C with
  // sibling B become A, new, B, C.
  const auto it = siblings.begin() + sibling->Index();
  auto inserted = siblings.insert(
      it, std::make_unique<TreeNode>(TreeNode::Token(), *this, sibling->parent_, std::move(text)));
  NodesChanged({NodeChange::kAdded, inserted->get()});
  return **inserted;
}

void TreeView::Delete(TreeNode& node) {
  // Walks up from the selected node; true when the deleted node is the selection or one of its
  // ancestors.
  const bool loosesSelection = selected_ != nullptr && [&] {
    for (const TreeNode* p = selected_; p != nullptr; p = p->parent_) {
      if (p == &node) return true;
    }
    return false;
  }();
  auto& siblings = SiblingsOf(node.parent_);
  // The index is taken before erasing, since erase destroys `node` and its whole subtree.
  const int index = node.Index();
  if (loosesSelection) selected_ = nullptr;
  siblings.erase(siblings.begin() + index);
  // Sent as kAny after the erase; the selection change follows, so its handlers see the tree
  // without the node.
  NodesChanged();
  if (loosesSelection) SelectionLost();
}

void TreeView::DeleteChildren(TreeNode& node) {
  if (node.children_.empty()) return;
  // The node itself survives, so only a selection strictly below it is lost.
  const bool loosesSelection = selected_ != nullptr && selected_ != &node && [&] {
    for (const TreeNode* p = selected_; p != nullptr; p = p->parent_) {
      if (p == &node) return true;
    }
    return false;
  }();
  if (loosesSelection) selected_ = nullptr;
  node.children_.clear();
  NodesChanged();
  if (loosesSelection) SelectionLost();
}

void TreeView::Clear() {
  const bool hadSelection = selected_ != nullptr;
  selected_ = nullptr;
  roots_.clear();
  NodesChanged();
  if (hadSelection) SelectionLost();
}

std::vector<TreeNode*> TreeView::AllNodes() const {
  std::vector<TreeNode*> out;
  // The generic lambda passes itself to recurse, giving pre-order: roots A (children A1, A2) and B
  // yield A, A1, A2, B.
  auto walk = [&out](auto& self, const std::vector<std::unique_ptr<TreeNode>>& level) -> void {
    for (const auto& node : level) {
      out.push_back(node.get());
      self(self, node->children_);
    }
  };
  walk(walk, roots_);
  return out;
}

// Builds the whole node list only to count it.
int TreeView::Count() const { return static_cast<int>(AllNodes().size()); }

void TreeView::SetSelected(TreeNode* node) {
  // A node of another view is ignored, as is reselecting the current node.
  if (node != nullptr && &node->Owner() != this) return;
  if (node == selected_) return;
  selected_ = node;
  Notify(Change::kSelection);
  if (!Updating()) OnChange(*this);
}

void TreeView::UserSelect(TreeNode* node) {
  // A user selection is dropped unless the control is Usable().
  if (Usable()) SetSelected(node);
}

void TreeView::SelectionLost() {
  Notify(Change::kSelection);
  if (!Updating()) OnChange(*this);
}

void TreeView::BeginUpdate() { ++updateDepth_; }

void TreeView::EndUpdate() {
  // An unmatched EndUpdate is ignored; nested brackets send a single kNodes, as kAny, only at the
  // outermost close and only if something changed.
  if (updateDepth_ == 0) return;
  if (--updateDepth_ == 0 && nodesDirty_) {
    nodesDirty_ = false;
    Notify(Change::kNodes);
  }
}

void TreeView::SetImages(ImageList* images) {
  images_ = images;
  // Notifies even inside BeginUpdate/EndUpdate, since it does not go through NodesChanged.
  Notify(Change::kNodes);
}

void TreeView::NodesChanged(NodeChange change) {
  if (Updating()) {
    nodesDirty_ = true;
    return;
  }
  // lastChange_ holds the edit only while Notify runs and is reset to kAny afterward, so
  // LastNodeChange read at any other time says nothing specific.
  lastChange_ = change;
  Notify(Change::kNodes);
  lastChange_ = {};
}

}  // namespace vcl
