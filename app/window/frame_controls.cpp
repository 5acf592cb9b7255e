/*
 * Sets the captions and hints of the toolbar's three buttons, makes the black-and-white button a
 * toggle, and sets the memory timer's interval to 100.
 */
#include "app/window/frame_controls.h"

#include "app/controls/form_layout.h"

namespace wb {

using layout::Titled;

void FrameControls::BuildFrame() {
  ShowMemTimer.SetInterval(100);
  Titled(ButtonOptimize, "Оптимизировать", "Оптимизировать масштаб");
  Titled(ButtonBW, "Ч/Б", "Черно-белая палитра");
  ButtonBW.SetToggle(true);
  Titled(ButtonExport, "Экспорт", "Экспортировать график");
}

}  // namespace wb
