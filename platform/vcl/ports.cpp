/*
 * Gives the answer a closed box reports: Cancel where offered, else No, else OK.
 */
#include "platform/vcl/ports.h"

namespace vcl {

ModalResult CloseResult(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::kOk:
      return ModalResult::kOk;
    case MsgButtons::kYesNo:
      return ModalResult::kNo;
    case MsgButtons::kOkCancel:
    case MsgButtons::kYesNoCancel:
      return ModalResult::kCancel;
  }
  return ModalResult::kCancel;
}

}  // namespace vcl
