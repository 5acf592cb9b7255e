/*
 * Timer setters tell the driver only on a real change and only when one is set; ImageList::Add
 * appends and returns the index.
 */
#include "platform/vcl/components.h"

namespace vcl {

void Timer::SetInterval(int milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  if (driver_ != nullptr) driver_->TimerChanged(*this);
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (driver_ != nullptr) driver_->TimerChanged(*this);
}

int ImageList::Add(Bitmap image) {
  images_.push_back(std::move(image));
  // The first image added gets index 0.
  return Count() - 1;
}

}  // namespace vcl
