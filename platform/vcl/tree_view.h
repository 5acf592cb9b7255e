#pragma once
// Tree view with nodes that carry a text, image indexes and a borrowed data pointer.
// Rule: a change of the selected node, in code or by the user, fires OnChange; changes
// bracketed by BeginUpdate/EndUpdate fire nothing (bulk filling and emptying). Deleting the
// selected node (or a node above it) leaves no node selected.
// Every change of the nodes notifies Change::kNodes at once, or once at the closing
// EndUpdate; LastNodeChange tells a view whether only one node was added or changed, so
// that it can follow a tree of thousands of nodes without building it anew each time.

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/control.h"

namespace vcl {

class ImageList;
class TreeView;

class TreeNode {
 public:
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int index);

  // Borrowed data (the node never owns what it points at).
  template <class T>
  T* Data() const {
    T* const* p = std::any_cast<T*>(&data_);
    return p != nullptr ? *p : nullptr;
  }
  template <class T>
  void SetData(T* data) {
    data_ = data;
  }
  void ClearData() { data_.reset(); }
  bool HasData() const { return data_.has_value(); }

  TreeNode* Parent() const { return parent_; }
  // 0 for a top-level node.
  int Level() const;
  // Position among its siblings.
  int Index() const;
  int Count() const { return static_cast<int>(children_.size()); }
  TreeNode& Item(int index) const { return *children_.at(static_cast<std::size_t>(index)); }
  TreeNode* FirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
  TreeNode* NextSibling() const;
  TreeNode* PrevSibling() const;

  bool Expanded() const { return expanded_; }
  void SetExpanded(bool expanded);

  TreeView& Owner() const { return *owner_; }

  // Only a tree view makes nodes.
  class Token {
    friend class TreeView;
    Token() = default;
  };
  TreeNode(Token, TreeView& owner, TreeNode* parent, std::string text);

 private:
  friend class TreeView;

  TreeView* owner_;
  TreeNode* parent_;
  std::string text_;
  int imageIndex_ = -1;
  int selectedIndex_ = -1;
  std::any data_;
  bool expanded_ = false;
  std::vector<std::unique_ptr<TreeNode>> children_;
};

// What the kNodes notification being sent is about.
struct NodeChange {
  enum Kind { kAny, kAdded, kChanged };
  Kind kind = kAny;                // kAny: anything may have changed
  const TreeNode* node = nullptr;  // kAdded: a new node without children; kChanged: its own
                                   // text, images or expansion
};

class TreeView : public Control {
 public:
  explicit TreeView(std::string name);
  ~TreeView() override;
  const char* ClassName() const override { return "TTreeView"; }
  bool TakesFocus() const override { return true; }

  // Appends a node at the end of `parent`'s children (nullptr: the top level).
  TreeNode& AddChild(TreeNode* parent, std::string text);
  // Inserts a node before `sibling`, on its level (nullptr: at the end of the top level).
  TreeNode& Insert(TreeNode* sibling, std::string text);
  // Deletes a node with everything under it.
  void Delete(TreeNode& node);
  // Deletes every child of a node.
  void DeleteChildren(TreeNode& node);
  void Clear();

  // The top-level nodes.
  int TopCount() const { return static_cast<int>(roots_.size()); }
  TreeNode& TopItem(int index) const { return *roots_.at(static_cast<std::size_t>(index)); }
  TreeNode* FirstNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }
  // Every node, parents before their children, in display order.
  std::vector<TreeNode*> AllNodes() const;
  int Count() const;

  TreeNode* Selected() const { return selected_; }
  // Fires OnChange when the selection changes (not inside BeginUpdate/EndUpdate).
  void SetSelected(TreeNode* node);
  void UserSelect(TreeNode* node);

  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return updateDepth_ > 0; }
  // Valid while a kNodes notification is sent.
  const NodeChange& LastNodeChange() const { return lastChange_; }

  ImageList* Images() const { return images_; }
  void SetImages(ImageList* images);

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

 private:
  friend class TreeNode;
  std::vector<std::unique_ptr<TreeNode>>& SiblingsOf(TreeNode* parent);
  void NodesChanged(NodeChange change = {});
  void SelectionLost();

  std::vector<std::unique_ptr<TreeNode>> roots_;
  TreeNode* selected_ = nullptr;
  int updateDepth_ = 0;
  bool nodesDirty_ = false;
  NodeChange lastChange_;
  ImageList* images_ = nullptr;
  bool readOnly_ = false;
};

}  // namespace vcl
