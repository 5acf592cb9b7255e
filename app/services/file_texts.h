#pragma once
// What the messages about a file add when the system names the cause (the texts are the
// file layer's, shared with the writers below the workbench).

#include "platform/fs/file_texts.h"

namespace wb::file_texts {

using files::texts::CauseDetail;
using files::texts::kNameTooLong;

}  // namespace wb::file_texts
