/*
 * Keeps 3-D segments in insertion order and widens a running extent as each one is added, so
 * Extent() needs no scan; Clear() empties the extent along with the segments, and every change
 * calls Changed().
 */
#include "platform/chart/vector_series.h"

namespace chart {

Vector3DSeries::Vector3DSeries() : Series(SeriesKind::Vector3D, colors::kWhite) {}

void Vector3DSeries::AddVector(double x0, double y0, double z0, double x1, double y1, double z1) {
  AddVector(Segment3D{x0, y0, z0, x1, y1, z1});
}

void Vector3DSeries::AddVector(const Segment3D& s) {
  segments_.push_back(s);
  extent_.horizontal.Include(s.x0);
  extent_.horizontal.Include(s.x1);
  extent_.vertical.Include(s.y0);
  extent_.vertical.Include(s.y1);
  extent_.depth.Include(s.z0);
  extent_.depth.Include(s.z1);
  Changed();
}

void Vector3DSeries::Clear() {
  segments_.clear();
  extent_ = {};
  Changed();
}

}  // namespace chart
