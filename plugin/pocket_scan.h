#pragma once
// The scan of the displayed part: capability checks, clean-up of the previous scan's objects,
// and per pocket feature its CAM objects, machining geometry, floor area and floor contours.

#include <string>

#include "nxopen/host_api.h"

namespace plugin {

// Log name of a face type.
const char* FaceTypeName(int type);

// Name of a general pocket's outline type; "" for an unknown one.
const char* OutlineTypeName(int type);

}  // namespace plugin
