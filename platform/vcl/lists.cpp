/*
 * Keeps the items and selection shared by combo boxes and list boxes. A user's pick is checked,
 * selected and then reported through the control's event, while changes made in code only notify
 * the view.
 */
#include "platform/vcl/lists.h"

namespace vcl {

ItemList::ItemList(std::string name) : Control(std::move(name)) { SetColor(clWindow); }

void ItemList::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  itemIndex_ = -1;
  Notify(Change::kItems);
}

void ItemList::AddItem(std::string item) {
  items_.push_back(std::move(item));
  Notify(Change::kItems);
}

void ItemList::ClearItems() { SetItems({}); }

// Any index outside the list, such as 5 in a three-item list, becomes -1; an unchanged index sends
// no notification.
void ItemList::SetItemIndex(int index) {
  if (index < 0 || index >= Count()) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Notify(Change::kItemIndex);
}

std::string ItemList::SelectedText() const {
  return itemIndex_ >= 0 ? items_[static_cast<std::size_t>(itemIndex_)] : std::string();
}

// Picks on an unusable control or outside the list are dropped silently; ItemChosen runs before
// OnChange so linked controls have followed when handlers look.
void ComboBox::UserSelect(int index) {
  if (!Usable() || index < 0 || index >= Count()) return;
  SetItemIndex(index);
  ItemChosen();
  OnChange(*this);
}

void ListBox::UserSelect(int index) {
  if (!Usable() || index < 0 || index >= Count()) return;
  SetItemIndex(index);
  OnClick(*this);
}

void ListBox::UserDoubleClick(int index) {
  if (!Usable() || index < 0 || index >= Count()) return;
  SetItemIndex(index);
  OnDblClick(*this);
}

}  // namespace vcl
