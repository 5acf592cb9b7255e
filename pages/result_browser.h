#pragma once
// The result browser of the pocket tree: the nodes' icons from the status words, and the
// selected node shown with its results. For now it keeps the icons and the shown node only.

#include "platform/vcl/vcl.h"

namespace wb {

class TForm1;

class ResultBrowser {
 public:
  explicit ResultBrowser(TForm1& form) : form_(form) {}

  // Every node's picture from the stage its records reached (see tree_icons.h).
  void UpdatePocketTreeIcons();
  // Handler of a click on the tree: the selected node becomes the shown one.
  void PocketTreeViewClick(vcl::Component& sender);

 private:
  TForm1& form_;
};

}  // namespace wb
