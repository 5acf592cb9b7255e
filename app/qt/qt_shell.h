#pragma once
// The workbench window on Qt: the widgets of TForm1, the real ports, and a QApplication of
// its own only when the host has none.

#include <QApplication>
#include <memory>

#include "app/qt/window_view.h"
#include "app/workbench.h"
#include "platform/qtview/qt_locale.h"
#include "platform/qtview/qt_ports.h"
#include "platform/vcl/system_ports.h"

namespace wb {

class QtWindowShell : public WindowShell {
 public:
  QtWindowShell();
  ~QtWindowShell() override;

  vcl::UiPorts& Ports() override;
  // `parent` is the host's QWidget*: the window becomes a window of its own owned by it.
  void Attach(TForm1& form, void* parent) override;
  // Texts and chart clips through QPainter, in the font of the window's chart titles.
  std::unique_ptr<PipelineCanvas> CanvasFor(TForm1& form) override;
  void ShowExportDialog(chart::Chart& chart) override;
  void Show(TForm1& form) override;
  void ProcessMessages() override;
  void Detach(TForm1& form) override;

  // The QApplication made for a host without one goes once the window has gone.
  void ReleaseApplication();
  QWidget* Window() const { return view_ ? view_->Window() : nullptr; }

 private:
  std::unique_ptr<QApplication> ownApplication_;
  qtview::QtUiPorts ui_;
  vcl::SystemClockPort clock_;
  vcl::SystemMemoryPort memory_;
  vcl::UiPorts ports_{ui_, ui_, ui_, ui_, ui_, clock_, memory_};
  std::unique_ptr<WindowView> view_;
  // Qt's own dialogs and keys speak Russian while the window lives.
  std::unique_ptr<qtview::RussianTranslation> translation_;
  bool shown_ = false;  // the first show keeps the state the settings gave
};

}  // namespace wb
