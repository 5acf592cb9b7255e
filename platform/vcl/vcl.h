#pragma once
// The whole control kit in one include.

#include "platform/vcl/buttons.h"
#include "platform/vcl/color.h"
#include "platform/vcl/component.h"
#include "platform/vcl/components.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/control.h"
#include "platform/vcl/edits.h"
#include "platform/vcl/file_lists.h"
#include "platform/vcl/form.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/page_control.h"
#include "platform/vcl/ports.h"
#include "platform/vcl/tree_view.h"
