#pragma once
// The controls of the About page: the title and four lines on what the workbench does. The
// window aggregates them.

#include "platform/vcl/vcl.h"

namespace wb {

struct AboutPageControls {
  // Puts the title and the lines on the page with their texts.
  void BuildAboutPage();

  vcl::TabSheet AboutPage{"AboutPage"};
  vcl::Label AboutTitleLabel{"AboutTitleLabel"};
  vcl::Label AboutTextLabel1{"AboutTextLabel1"};
  vcl::Label AboutTextLabel2{"AboutTextLabel2"};
  vcl::Label AboutTextLabel3{"AboutTextLabel3"};
  vcl::Label AboutTextLabel4{"AboutTextLabel4"};
};

}  // namespace wb
