#pragma once
// The base of every control model: place in the control tree, caption, hint, logical
// colours, enabled/visible, bounds with alignment, events, and the one view that mirrors it.
// Models carry the event rules; a view (a Qt widget, when there is a window) only mirrors
// them and reports the user's actions back through the models' User... methods.

#include <string>
#include <vector>

#include "platform/vcl/color.h"
#include "platform/vcl/component.h"

namespace vcl {

class Control;
class Form;
class PopupMenu;

// What changed in a model, for its view.
enum class Change {
  kCaption,
  kText,
  kHint,
  kEnabled,
  kVisible,
  kColor,
  kFontColor,
  kBounds,
  kChildren,
  kReadOnly,
  kItems,
  kItemIndex,
  kChecked,
  kDown,
  kValue,
  kRange,
  kPosition,
  kActivePage,
  kNodes,
  kSelection,
  kFocus,
  kCursor,
};

class ControlView {
 public:
  virtual ~ControlView() = default;
  virtual void ModelChanged(Control& control, Change change) = 0;
  // The model goes away; the view must not touch it any more.
  virtual void ModelDestroyed(Control& /*control*/) {}
};

enum class Align { kNone, kTop, kBottom, kLeft, kRight, kClient };

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

class Control : public Component {
 public:
  explicit Control(std::string name);
  ~Control() override;

  // ---- Tree --------------------------------------------------------------------------------
  Control* Parent() const { return parent_; }
  // Moves the control to the end of `parent`'s children (nullptr: no parent). The tree does
  // not own its controls: the window holds them, and either side may be destroyed first.
  void SetParent(Control* parent);
  const std::vector<Control*>& Children() const { return children_; }
  // True for the control itself and for every control inside it.
  bool Contains(const Control* other) const;
  // The window the control sits in (nullptr when it is not inside one).
  Form* ParentForm();

  // ---- Look ------------------------------------------------------------------------------------
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor color);

  // ---- State -----------------------------------------------------------------------------------
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Visible, and every container up to the top shows it (a page that is not on show hides
  // its controls).
  bool Showing() const;
  // Showing and enabled up to the top: the control can take focus or a click.
  bool Usable() const;
  // Hiding or disabling the focused control (or a container of it) in code takes the focus
  // to the window with the exit chain (see form.h).

  // ---- Focus -----------------------------------------------------------------------------------
  // Whether the control takes the keyboard focus (edits, lists, buttons, check boxes...).
  virtual bool TakesFocus() const { return false; }
  bool Focused() const;
  // Moves the window's focus here (OnExit of what is left first). False when it cannot.
  bool SetFocus();

  // ---- Bounds ----------------------------------------------------------------------------------
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  const Rect& Bounds() const { return bounds_; }
  // Changing the size fires OnResize and lays out the aligned children.
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  // The inner area: the bounds less the borders (and scroll bars, caption...) as set by
  // SetClientInsets or reported by the view.
  int ClientWidth() const;
  int ClientHeight() const;
  Rect ClientRect() const;  // in the control's own coordinates
  void SetClientInsets(int left, int top, int right, int bottom);
  Align GetAlign() const { return align_; }
  void SetAlign(Align align);

  // ---- Events and menu ---------------------------------------------------------------------
  NotifyEvent OnClick;
  NotifyEvent OnChange;
  NotifyEvent OnEnter;
  NotifyEvent OnExit;
  NotifyEvent OnResize;
  NotifyEvent OnDblClick;
  PopupMenu* GetPopupMenu() const { return popupMenu_; }
  void SetPopupMenu(PopupMenu* menu) { popupMenu_ = menu; }

  // The window, when this control is one.
  virtual Form* AsForm() { return nullptr; }

  // The focus leaves the control (called by the window after OnExit).
  virtual void Leaving() {}

  // ---- View --------------------------------------------------------------------------------
  ControlView* View() const { return view_; }
  void SetView(ControlView* view) { view_ = view; }
  // The view reports the real inner size (scroll bars came or went, the frame is thicker).
  void ViewClientSizeChanged(int clientWidth, int clientHeight);

 protected:
  void Notify(Change change);
  // Whether a child is on show when this control is (a page control shows one page).
  virtual bool ShowsChild(const Control& /*child*/) const { return true; }
  // Lays out the aligned children in the client area.
  void Realign();

 private:
  void SizeChanged();
  // Hidden or disabled in code: a focus inside goes to the window.
  void GiveUpFocus();

  Control* parent_ = nullptr;
  std::vector<Control*> children_;
  std::string caption_;
  std::string hint_;
  TColor color_ = clBtnFace;
  TColor fontColor_ = clWindowText;
  bool enabled_ = true;
  bool visible_ = true;
  Rect bounds_;
  struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Insets&, const Insets&) = default;
  } insets_;
  Align align_ = Align::kNone;
  bool realigning_ = false;
  PopupMenu* popupMenu_ = nullptr;
  ControlView* view_ = nullptr;
};

}  // namespace vcl
