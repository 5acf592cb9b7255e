/*
 * Links pages and their page control in both directions: each page points at its control, and the
 * control keeps the ordered page list. Each destructor cuts the link from its own side, so the
 * other never refers to a destroyed object. Only the active page shows as a child. Changing it in
 * code notifies the view, then pushes the focus off the page put away, while a tab click first
 * moves the focus to the control.
 */
#include "platform/vcl/page_control.h"

#include <algorithm>

#include "platform/vcl/form.h"

namespace vcl {

// A page destroyed while owned leaves the list, and the active page moves on if it was this one.
TabSheet::~TabSheet() {
  if (owner_ != nullptr) owner_->RemovePage(*this);
}

int TabSheet::PageIndex() const {
  if (owner_ == nullptr) return -1;
  const auto& pages = owner_->Pages();
  const auto it = std::find(pages.begin(), pages.end(), this);
  return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

PageControl::PageControl(std::string name) : Control(std::move(name)) {
  SetClientInsets(kFrame, kTabHeight + kFrame, kFrame, kFrame);
}

PageControl::~PageControl() {
  for (TabSheet* page : pages_) page->owner_ = nullptr;
}

void PageControl::AddPage(TabSheet& page) {
  if (page.owner_ == this) return;
  // A page held by another control is taken from it first, so a page belongs to at most one
  // control.
  if (page.owner_ != nullptr) page.owner_->RemovePage(page);
  page.owner_ = this;
  pages_.push_back(&page);
  page.SetAlign(Align::kClient);
  page.SetParent(this);
  Notify(Change::kChildren);
  if (active_ == nullptr) {
    active_ = &page;
    Notify(Change::kActivePage);
  }
}

void PageControl::RemovePage(TabSheet& page) {
  if (page.owner_ != this) return;
  std::erase(pages_, &page);
  page.owner_ = nullptr;
  if (page.Parent() == this) page.SetParent(nullptr);
  if (active_ == &page) {
    // Removing the page on show brings the first remaining page forward, or none when the list is
    // empty.
    active_ = pages_.empty() ? nullptr : pages_.front();
    Notify(Change::kActivePage);
  }
  Notify(Change::kChildren);
}

int PageControl::ActivePageIndex() const { return active_ == nullptr ? -1 : active_->PageIndex(); }

void PageControl::SetActivePage(TabSheet* page) {
  if (page != nullptr && page->owner_ != this) return;
  if (page == active_) return;
  TabSheet* const hidden = active_;
  active_ = page;
  Notify(Change::kActivePage);
  // active_ is already changed here, so ShowsChild reports the old page hidden while its exit
  // handlers run.
  if (hidden != nullptr) {
    if (Form* form = ParentForm()) form->DefocusControl(*hidden);
  }
}

void PageControl::SetActivePageIndex(int index) {
  SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)]
                                                  : nullptr);
}

void PageControl::UserSelectPage(int index) {
  if (!Usable() || index < 0 || index >= PageCount()) return;
  TabSheet* page = pages_[static_cast<std::size_t>(index)];
  if (page == active_ || !page->Enabled()) return;
  // The click focuses the page control first (OnExit of what is left); an exit handler that
  // keeps the focus where it was (on a bad value of the page on show) keeps the page too.
  if (ParentForm() != nullptr && !SetFocus()) return;
  // An exit handler may have removed the page.
  if (std::find(pages_.begin(), pages_.end(), page) == pages_.end()) return;
  SetActivePage(page);
  OnChange(*this);
}

bool PageControl::ShowsChild(const Control& child) const { return &child == active_; }

}  // namespace vcl
