#pragma once
// Components without a place on the window: popup menu, timer, image list.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/component.h"

namespace vcl {

class ImageList;

class MenuItem : public Component {
 public:
  explicit MenuItem(std::string name, std::string caption = {})
      : Component(std::move(name)), caption_(std::move(caption)) {}
  const char* ClassName() const override { return "TMenuItem"; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  // The item's picture in its menu's image list; -1: none.
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index) { imageIndex_ = index; }

  NotifyEvent OnClick;
  void Click() { OnClick(*this); }
  // The user's choice: fires OnClick when enabled and visible.
  void UserClick() {
    if (enabled_ && visible_) OnClick(*this);
  }

 private:
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;
  int imageIndex_ = -1;
};

class PopupMenu : public Component {
 public:
  explicit PopupMenu(std::string name) : Component(std::move(name)) {}
  const char* ClassName() const override { return "TPopupMenu"; }

  // The menu does not own its items (the window does).
  void Add(MenuItem& item) { items_.push_back(&item); }
  const std::vector<MenuItem*>& Items() const { return items_; }

  // Whether a right click on the control opens the menu by itself.
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool autoPopup) { autoPopup_ = autoPopup; }

  // The pictures of the items (borrowed).
  ImageList* Images() const { return images_; }
  void SetImages(ImageList* images) { images_ = images; }

 private:
  std::vector<MenuItem*> items_;
  bool autoPopup_ = true;
  ImageList* images_ = nullptr;
};

class Timer;

// Whoever makes a timer tick (a Qt timer in the window; tests call Timer::Tick).
class TimerDriver {
 public:
  virtual ~TimerDriver() = default;
  virtual void TimerChanged(Timer& timer) = 0;
};

class Timer : public Component {
 public:
  explicit Timer(std::string name) : Component(std::move(name)) {}
  const char* ClassName() const override { return "TTimer"; }

  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  NotifyEvent OnTimer;
  // One tick: fires OnTimer when enabled.
  void Tick() {
    if (enabled_ && interval_ > 0) OnTimer(*this);
  }

  void SetDriver(TimerDriver* driver) { driver_ = driver; }

 private:
  int interval_ = 1000;
  bool enabled_ = true;
  TimerDriver* driver_ = nullptr;
};

// A picture of an image list: 32-bit ARGB pixels, rows top to bottom.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

class ImageList : public Component {
 public:
  explicit ImageList(std::string name, int width = 16, int height = 16)
      : Component(std::move(name)), width_(width), height_(height) {}
  const char* ClassName() const override { return "TImageList"; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  // Returns the index of the new image.
  int Add(Bitmap image);
  const Bitmap& Image(int index) const { return images_.at(static_cast<std::size_t>(index)); }

 private:
  int width_;
  int height_;
  std::vector<Bitmap> images_;
};

}  // namespace vcl
