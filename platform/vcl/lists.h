#pragma once
// Choice lists: combo box (drop-down list) and list box.
//
// Event rules the window code relies on: setting the item index in code fires nothing; an index
// outside the list leaves no item selected (-1). A user's choice in a combo box fires
// OnChange; in a list box it fires OnClick.

#include <string>
#include <vector>

#include "platform/vcl/control.h"

namespace vcl {

class ItemList : public Control {
 public:
  const std::vector<std::string>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // Replaces the items; no item is selected afterwards. Fires nothing.
  void SetItems(std::vector<std::string> items);
  void AddItem(std::string item);
  void ClearItems();

  int ItemIndex() const { return itemIndex_; }
  // Fires nothing; an index outside the list gives -1.
  void SetItemIndex(int index);
  // The selected item's text, "" when none.
  std::string SelectedText() const;

  bool TakesFocus() const override { return true; }

 protected:
  explicit ItemList(std::string name);

 private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
};

class ComboBox : public ItemList {
 public:
  explicit ComboBox(std::string name) : ItemList(std::move(name)) {}
  const char* ClassName() const override { return "TComboBox"; }
  // The user picks an item: OnChange fires.
  void UserSelect(int index);

 protected:
  // The user picked an item, before OnChange (linked controls follow here).
  virtual void ItemChosen() {}
};

class ListBox : public ItemList {
 public:
  explicit ListBox(std::string name) : ItemList(std::move(name)) {}
  const char* ClassName() const override { return "TListBox"; }
  // The user picks an item: OnClick fires.
  void UserSelect(int index);
  // The user double-clicks an item: it is picked, then OnDblClick fires.
  virtual void UserDoubleClick(int index);
};

}  // namespace vcl
