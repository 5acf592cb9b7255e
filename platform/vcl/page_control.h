#pragma once
// Page control with its pages. Event rules the window code relies on: showing a page in code fires
// nothing of its own (no OnChange; only when the focus was on the page put away, that focus goes
// to the window as form.h says); a user's click on another tab focuses the page control and
// fires OnChange once. Only the page on show shows its controls.

#include <string>
#include <vector>

#include "platform/vcl/control.h"

namespace vcl {

class PageControl;

class TabSheet : public Control {
 public:
  explicit TabSheet(std::string name) : Control(std::move(name)) {}
  ~TabSheet() override;
  const char* ClassName() const override { return "TTabSheet"; }

  PageControl* Owner() const { return owner_; }
  // Position among the pages of its page control, -1 when it has none.
  int PageIndex() const;

 private:
  friend class PageControl;
  PageControl* owner_ = nullptr;
};

class PageControl : public Control {
 public:
  // Pixels of the tab row above the pages and of the frame around them.
  static constexpr int kTabHeight = 22;
  static constexpr int kFrame = 4;

  explicit PageControl(std::string name);
  ~PageControl() override;
  const char* ClassName() const override { return "TPageControl"; }
  bool TakesFocus() const override { return true; }

  // Appends a page (it becomes a child filling the client area). The first page added is
  // shown.
  void AddPage(TabSheet& page);
  void RemovePage(TabSheet& page);
  const std::vector<TabSheet*>& Pages() const { return pages_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }

  TabSheet* ActivePage() const { return active_; }
  int ActivePageIndex() const;
  // Fires no OnChange (a focus on the page put away goes to the window).
  void SetActivePage(TabSheet* page);
  void SetActivePageIndex(int index);
  // The user's click on a tab: the page control takes the focus, then OnChange fires when
  // another page comes to the front. When an exit handler keeps the focus where it was,
  // the page stays and nothing more fires.
  void UserSelectPage(int index);

 protected:
  bool ShowsChild(const Control& child) const override;

 private:
  std::vector<TabSheet*> pages_;
  TabSheet* active_ = nullptr;
};

}  // namespace vcl
