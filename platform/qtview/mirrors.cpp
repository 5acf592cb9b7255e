// The mirrors of the individual control kinds.

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <climits>

#include "platform/qtview/form_view.h"
#include "platform/qtview/mirror.h"
#include "platform/vcl/vcl.h"

namespace qtview {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// ---- Window ------------------------------------------------------------------------------------

Qt::WindowStates QtStateOf(vcl::WindowState state) {
  switch (state) {
    case vcl::WindowState::kMinimized:
      return Qt::WindowMinimized;
    case vcl::WindowState::kMaximized:
      return Qt::WindowMaximized;
    case vcl::WindowState::kNormal:
      break;
  }
  return Qt::WindowNoState;
}

// Minimised wins over maximised: a maximised window the user minimised is minimised.
vcl::WindowState ModelStateOf(Qt::WindowStates states) {
  if (states & Qt::WindowMinimized) return vcl::WindowState::kMinimized;
  if (states & (Qt::WindowMaximized | Qt::WindowFullScreen)) return vcl::WindowState::kMaximized;
  return vcl::WindowState::kNormal;
}

// The window's size and state as the user (or the window manager) leaves them go into the
// model at once, so the settings file written at the end holds what the user saw.
class WindowWidget : public QWidget {
 public:
  explicit WindowWidget(vcl::Form& form) : form_(form) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (!resizing) form_.SetBounds(form_.Left(), form_.Top(), width(), height());
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || settingState) return;
    // The size of the new state comes with its own resize event.
    followingState = true;
    form_.SetState(ModelStateOf(windowState()));
    followingState = false;
  }

 public:
  bool resizing = false;        // the view puts the model's size into the widget
  bool settingState = false;    // the view puts the model's state into the widget
  bool followingState = false;  // the model takes the widget's state
 private:
  vcl::Form& form_;
};

class FormMirror : public Mirror {
 public:
  FormMirror(FormView& view, vcl::Form& form, WindowWidget* widget)
      : Mirror(view, form, widget), form_(form), window_(widget) {}

 protected:
  void SyncCaption() override { widget_->setWindowTitle(Q(model_->Caption())); }
  void SyncBounds() override {
    if (!window_->followingState) {
      const Qt::WindowStates wanted = QtStateOf(form_.State());
      const Qt::WindowStates mask =
          Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
      const Qt::WindowStates now = widget_->windowState() & mask;
      // A minimised or maximised window keeps the size the window manager gave it; a normal
      // one takes the model's size, which is also the size it comes back to.
      if (now == Qt::WindowNoState) {
        window_->resizing = true;
        widget_->resize(model_->Width(), model_->Height());
        window_->resizing = false;
      }
      if (now != wanted && !(wanted == Qt::WindowMinimized && (now & Qt::WindowMinimized))) {
        // A maximised window minimised keeps its maximised mark: it comes back maximised.
        const Qt::WindowStates kept =
            wanted == Qt::WindowMinimized ? widget_->windowState() : widget_->windowState() & ~mask;
        window_->settingState = true;
        widget_->setWindowState(kept | wanted);
        window_->settingState = false;
      }
    }
    view_.PlaceEmbedded(*model_);
  }
  void Sync(vcl::Change change) override {
    if (change == vcl::Change::kFocus) {
      view_.ShowModelFocus();
      return;
    }
    if (change == vcl::Change::kVisible) return;  // the owner shows the window
    Mirror::Sync(change);
  }

 private:
  vcl::Form& form_;
  WindowWidget* window_;
};

// ---- Passive controls --------------------------------------------------------------------------

class LabelMirror : public Mirror {
 public:
  LabelMirror(FormView& view, vcl::Label& model, QWidget* parent)
      : Mirror(view, model, new QLabel(parent)), label_(model) {}

 protected:
  void SyncCaption() override {
    auto* w = static_cast<QLabel*>(Widget());
    w->setText(Q(model_->Caption()));
    Qt::Alignment align = Qt::AlignLeft;
    if (label_.Alignment() == vcl::TextAlign::kCenter) align = Qt::AlignHCenter;
    if (label_.Alignment() == vcl::TextAlign::kRightJustify) align = Qt::AlignRight;
    w->setAlignment(align | Qt::AlignTop);
  }

 private:
  vcl::Label& label_;
};

class FrameMirror : public Mirror {
 public:
  FrameMirror(FormView& view, vcl::Control& model, QWidget* parent, QFrame::Shape shape)
      : Mirror(view, model, new QFrame(parent)) {
    auto* frame = static_cast<QFrame*>(Widget());
    frame->setFrameShape(shape);
    frame->setFrameShadow(shape == QFrame::NoFrame ? QFrame::Plain : QFrame::Sunken);
  }
};

class GroupBoxMirror : public Mirror {
 public:
  GroupBoxMirror(FormView& view, vcl::Control& model, QWidget* parent)
      : Mirror(view, model, new QGroupBox(parent)) {}

 protected:
  void SyncCaption() override { static_cast<QGroupBox*>(Widget())->setTitle(Q(model_->Caption())); }
};

class SplitterWidget : public QFrame {
 public:
  SplitterWidget(vcl::Splitter& model, QWidget* parent) : QFrame(parent), model_(model) {}

 protected:
  bool Vertical() const {
    return model_.GetAlign() == vcl::Align::kLeft || model_.GetAlign() == vcl::Align::kRight;
  }
  void enterEvent(QEnterEvent*) override {
    setCursor(Vertical() ? Qt::SplitHCursor : Qt::SplitVCursor);
  }
  void mousePressEvent(QMouseEvent* event) override {
    last_ = event->globalPosition().toPoint();
    dragging_ = true;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!dragging_) return;
    const QPoint now = event->globalPosition().toPoint();
    const int delta = Vertical() ? now.x() - last_.x() : now.y() - last_.y();
    if (delta != 0) {
      model_.UserDrag(delta);
      last_ = now;
    }
  }
  void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

 private:
  vcl::Splitter& model_;
  QPoint last_;
  bool dragging_ = false;
};

class SplitterMirror : public Mirror {
 public:
  SplitterMirror(FormView& view, vcl::Splitter& model, QWidget* parent)
      : Mirror(view, model, new SplitterWidget(model, parent)) {}
};

// A run moves its bar after every few milliseconds of work, and the bar repaints itself at once
// on each step it can show, at several hundred microseconds a time: the mirror shows a new
// position at most once a frame, and one that came within the frame when the frame is over.
class ProgressMirror : public Mirror {
 public:
  static constexpr int kFrameMs = 40;

  ProgressMirror(FormView& view, vcl::ProgressBar& model, QWidget* parent)
      : Mirror(view, model, new QProgressBar(parent)), bar_(model) {
    Bar()->setTextVisible(false);
    waiting_.setSingleShot(true);
    QObject::connect(&waiting_, &QTimer::timeout, [this] { ShowPosition(); });
  }

 protected:
  void Sync(vcl::Change change) override {
    if (Bar() == nullptr) return;
    if (change == vcl::Change::kRange) {
      Bar()->setRange(bar_.Min(), bar_.Max());
      ShowPosition();
    } else if (change == vcl::Change::kPosition) {
      const qint64 since = shown_.isValid() ? shown_.elapsed() : kFrameMs;
      if (since >= kFrameMs || !Bar()->isVisible()) {
        ShowPosition();
      } else if (!waiting_.isActive()) {
        waiting_.start(static_cast<int>(kFrameMs - since));
      }
    }
    Mirror::Sync(change);
  }

 private:
  QProgressBar* Bar() const { return static_cast<QProgressBar*>(Widget()); }
  void ShowPosition() {
    waiting_.stop();
    if (Bar() == nullptr) return;
    // A new range comes before the position it clamps, and the bar ignores one outside it.
    Bar()->setValue(std::clamp(bar_.Position(), bar_.Min(), bar_.Max()));
    shown_.start();
  }

  vcl::ProgressBar& bar_;
  QTimer waiting_;
  QElapsedTimer shown_;
};

// ---- Text entry --------------------------------------------------------------------------------

class EditMirror : public Mirror {
 public:
  EditMirror(FormView& view, vcl::Edit& model, QWidget* parent)
      : Mirror(view, model, new QLineEdit(parent)), edit_(model) {
    auto* w = static_cast<QLineEdit*>(Widget());
    QObject::connect(w, &QLineEdit::textEdited, w, [this](const QString& text) {
      edit_.UserSetText(text.toStdString());
      Sync(vcl::Change::kText);
    });
  }

 protected:
  ColorRole Role() const override { return ColorRole::kTextArea; }
  void Sync(vcl::Change change) override {
    auto* w = static_cast<QLineEdit*>(Widget());
    if (change == vcl::Change::kText) {
      const QString text = Q(edit_.Text());
      if (w->text() != text) {
        const QSignalBlocker block(w);
        w->setText(text);
      }
    } else if (change == vcl::Change::kReadOnly) {
      w->setReadOnly(edit_.ReadOnly());
    } else if (change == vcl::Change::kSelection) {
      w->setSelection(edit_.SelStart(), edit_.SelLength());
    }
    Mirror::Sync(change);
  }

 private:
  vcl::Edit& edit_;
};

class SpinMirror : public Mirror {
 public:
  SpinMirror(FormView& view, vcl::SpinEdit& model, QWidget* parent)
      : Mirror(view, model, new FocusedWheel<QSpinBox>(parent)), spin_(model) {
    auto* w = static_cast<QSpinBox*>(Widget());
    QObject::connect(w, &QSpinBox::valueChanged, w, [this](int value) {
      spin_.UserSetText(std::to_string(value));
      Sync(vcl::Change::kText);
    });
  }

 protected:
  ColorRole Role() const override { return ColorRole::kTextArea; }
  void Sync(vcl::Change change) override {
    auto* w = static_cast<QSpinBox*>(Widget());
    const QSignalBlocker block(w);
    if (change == vcl::Change::kRange) {
      if (spin_.MinValue() == spin_.MaxValue()) {
        w->setRange(INT_MIN, INT_MAX);
      } else {
        w->setRange(spin_.MinValue(), spin_.MaxValue());
      }
      w->setSingleStep(spin_.Increment());
    }
    if (change == vcl::Change::kText || change == vcl::Change::kRange) {
      if (w->value() != spin_.Value()) w->setValue(spin_.Value());
    } else if (change == vcl::Change::kReadOnly) {
      w->setReadOnly(spin_.ReadOnly());
    }
    Mirror::Sync(change);
  }

 private:
  vcl::SpinEdit& spin_;
};

// The memo's text reaches the widget when the event loop next runs, all lines that came
// meanwhile at once: a scan that logs thousands of lines without serving events would
// otherwise lay out and scroll the log for each of them, and nothing is painted before then.
class MemoMirror : public Mirror {
 public:
  MemoMirror(FormView& view, vcl::Memo& model, QWidget* parent)
      : Mirror(view, model, new QPlainTextEdit(parent)), memo_(model) {
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    w->setLineWrapMode(QPlainTextEdit::NoWrap);
    QObject::connect(w, &QPlainTextEdit::textChanged, w, [this, w] {
      if (syncing_) return;
      memo_.UserSetText(w->toPlainText().toStdString());
      Sync(vcl::Change::kText);
    });
  }

 protected:
  ColorRole Role() const override { return ColorRole::kTextArea; }
  void Sync(vcl::Change change) override {
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    if (change == vcl::Change::kText && !flushPosted_) {
      flushPosted_ = true;
      // Posted to an object of this mirror: it goes unserved when the mirror goes first.
      QMetaObject::invokeMethod(
          &flushContext_,
          [this] {
            flushPosted_ = false;
            if (auto* widget = static_cast<QPlainTextEdit*>(Widget())) ShowText(*widget);
          },
          Qt::QueuedConnection);
    } else if (change == vcl::Change::kReadOnly) {
      w->setReadOnly(memo_.ReadOnly());
      // A read-only memo still has its caret: the keys move it (Ctrl+End to the newest line).
      if (memo_.ReadOnly()) {
        w->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
      }
    }
    Mirror::Sync(change);
  }

 private:
  void ShowText(QPlainTextEdit& w) {
    syncing_ = true;
    const auto& lines = memo_.Lines();
    // The log only grows at its end: append what is new instead of rebuilding.
    const bool grows = shown_ > 0 && lines.size() >= shown_ && lines[shown_ - 1] == lastShown_;
    bool changed = false;
    if (grows) {
      if (lines.size() > shown_) {
        std::string added = lines[shown_];
        for (std::size_t i = shown_ + 1; i < lines.size(); ++i) added += "\n" + lines[i];
        w.appendPlainText(Q(added));
        changed = true;
      }
    } else if (w.toPlainText().toStdString() != memo_.Text()) {
      w.setPlainText(Q(memo_.Text()));
      changed = true;
    }
    shown_ = lines.size();
    lastShown_ = lines.empty() ? std::string() : lines.back();
    if (changed) {
      // As a memo does when a line is added: the caret goes to the last line and it comes
      // into view (from its beginning, where the time stands).
      QTextCursor caret = w.textCursor();
      caret.movePosition(QTextCursor::End);
      caret.movePosition(QTextCursor::StartOfBlock);
      w.setTextCursor(caret);
      w.ensureCursorVisible();
    }
    syncing_ = false;
  }

  vcl::Memo& memo_;
  QObject flushContext_;
  bool flushPosted_ = false;
  bool syncing_ = false;
  std::size_t shown_ = 0;
  std::string lastShown_;
};

// ---- Buttons -----------------------------------------------------------------------------------

class ButtonMirror : public Mirror {
 public:
  ButtonMirror(FormView& view, vcl::Button& model, QWidget* parent)
      : Mirror(view, model, new QPushButton(parent)) {
    auto* w = static_cast<QPushButton*>(Widget());
    QObject::connect(w, &QPushButton::clicked, w, [&model] { model.UserClick(); });
  }

 protected:
  void SyncCaption() override {
    static_cast<QPushButton*>(Widget())->setText(Q(model_->Caption()));
  }
};

class SpeedButtonMirror : public Mirror {
 public:
  SpeedButtonMirror(FormView& view, vcl::SpeedButton& model, QWidget* parent)
      : Mirror(view, model, new QToolButton(parent)), button_(model) {
    auto* w = static_cast<QToolButton*>(Widget());
    w->setFocusPolicy(Qt::NoFocus);  // clicking it moves no focus: no OnExit anywhere
    w->setAutoRaise(true);
    QObject::connect(w, &QToolButton::clicked, w, [this] {
      button_.UserClick();
      Sync(vcl::Change::kDown);
    });
  }

 protected:
  void SyncCaption() override {
    static_cast<QToolButton*>(Widget())->setText(Q(model_->Caption()));
  }
  void Sync(vcl::Change change) override {
    if (change == vcl::Change::kDown) {
      auto* w = static_cast<QToolButton*>(Widget());
      const QSignalBlocker block(w);
      w->setCheckable(button_.Toggle());
      w->setChecked(button_.Down());
    }
    Mirror::Sync(change);
  }

 private:
  vcl::SpeedButton& button_;
};

template <class ModelT, class WidgetT>
class CheckMirror : public Mirror {
 public:
  CheckMirror(FormView& view, ModelT& model, QWidget* parent)
      : Mirror(view, model, new WidgetT(parent)), check_(model) {
    auto* w = static_cast<WidgetT*>(Mirror::Widget());
    if constexpr (std::is_same_v<WidgetT, QRadioButton>) w->setAutoExclusive(false);
    QObject::connect(w, &WidgetT::clicked, w, [this] {
      check_.UserClick();
      Sync(vcl::Change::kChecked);
    });
  }

 protected:
  void SyncCaption() override {
    static_cast<WidgetT*>(Mirror::Widget())->setText(Q(model_->Caption()));
  }
  void Sync(vcl::Change change) override {
    if (change == vcl::Change::kChecked) {
      auto* w = static_cast<WidgetT*>(Mirror::Widget());
      const QSignalBlocker block(w);
      w->setChecked(check_.Checked());
    }
    Mirror::Sync(change);
  }

 private:
  ModelT& check_;
};

}  // namespace

std::unique_ptr<Mirror> CreateListMirror(FormView& view, vcl::Control& model, QWidget* parent);

std::unique_ptr<Mirror> CreateMirror(FormView& view, vcl::Control& model, QWidget* parent) {
  if (auto* form = dynamic_cast<vcl::Form*>(&model)) {
    return std::make_unique<FormMirror>(view, *form, new WindowWidget(*form));
  }
  if (auto* spin = dynamic_cast<vcl::SpinEdit*>(&model)) {
    return std::make_unique<SpinMirror>(view, *spin, parent);
  }
  if (auto* edit = dynamic_cast<vcl::Edit*>(&model)) {
    return std::make_unique<EditMirror>(view, *edit, parent);
  }
  if (auto* memo = dynamic_cast<vcl::Memo*>(&model)) {
    return std::make_unique<MemoMirror>(view, *memo, parent);
  }
  if (auto* label = dynamic_cast<vcl::Label*>(&model)) {
    return std::make_unique<LabelMirror>(view, *label, parent);
  }
  if (dynamic_cast<vcl::GroupBox*>(&model) != nullptr) {
    return std::make_unique<GroupBoxMirror>(view, model, parent);
  }
  if (auto* splitter = dynamic_cast<vcl::Splitter*>(&model)) {
    return std::make_unique<SplitterMirror>(view, *splitter, parent);
  }
  if (dynamic_cast<vcl::Bevel*>(&model) != nullptr) {
    return std::make_unique<FrameMirror>(view, model, parent, QFrame::Box);
  }
  if (auto* bar = dynamic_cast<vcl::ProgressBar*>(&model)) {
    return std::make_unique<ProgressMirror>(view, *bar, parent);
  }
  if (auto* button = dynamic_cast<vcl::Button*>(&model)) {
    return std::make_unique<ButtonMirror>(view, *button, parent);
  }
  if (auto* speed = dynamic_cast<vcl::SpeedButton*>(&model)) {
    return std::make_unique<SpeedButtonMirror>(view, *speed, parent);
  }
  if (auto* check = dynamic_cast<vcl::CheckBox*>(&model)) {
    return std::make_unique<CheckMirror<vcl::CheckBox, QCheckBox>>(view, *check, parent);
  }
  if (auto* radio = dynamic_cast<vcl::RadioButton*>(&model)) {
    return std::make_unique<CheckMirror<vcl::RadioButton, QRadioButton>>(view, *radio, parent);
  }
  if (auto mirror = CreateListMirror(view, model, parent)) return mirror;
  // Panels, tab sheets and anything else: a plain frame.
  return std::make_unique<FrameMirror>(view, model, parent, QFrame::NoFrame);
}

}  // namespace qtview
