/*
 * Links the workbench to Qt. Ports makes a QApplication only when none exists, and
 * ReleaseApplication ends only that one. Attach builds the window's widgets and translation around
 * a form, and Show brings the window up; Show uses view_, so it needs Attach first. Detach removes
 * the widgets and translation again and resets the first-show state.
 */
#include "app/qt/qt_shell.h"

#include "app/pipeline/pipeline_canvas.h"
#include "app/qt/qt_pipeline_canvas.h"
#include "platform/chart/qt/qt_support.h"

namespace wb {

QtWindowShell::QtWindowShell() = default;

QtWindowShell::~QtWindowShell() = default;

vcl::UiPorts& QtWindowShell::Ports() {
  if (QApplication::instance() == nullptr) {
    // argc and argv are static because QApplication keeps references to them for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "Cavitord";
    static char* argv[] = {name, nullptr};
    ownApplication_ = std::make_unique<QApplication>(argc, argv);
  }
  return ports_;
}

void QtWindowShell::Attach(TForm1& form, void* parent) {
  translation_ = std::make_unique<qtview::RussianTranslation>();
  view_ = std::make_unique<WindowView>(form);
  // With Qt::Window the widget stays a top-level window while the host's widget owns it.
  if (parent != nullptr) view_->Window()->setParent(static_cast<QWidget*>(parent), Qt::Window);
  ui_.SetParentWidget(view_->Window());
}

std::unique_ptr<PipelineCanvas> QtWindowShell::CanvasFor(TForm1& form) {
  return MakeQtPipelineCanvas(chart::ToQFont(form.GeometryChart.Title().font));
}

void QtWindowShell::ShowExportDialog(chart::Chart& chart) {
  if (view_) view_->ShowExportDialog(chart);
}

void QtWindowShell::Show(TForm1& /*form*/) {
  QWidget* window = view_->Window();
  // A later show brings a minimised window back (maximised if it was); the first one opens
  // it in the state the settings gave.
  if (shown_ && window->isMinimized()) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  }
  shown_ = true;
  window->show();
  window->raise();
  window->activateWindow();
}

void QtWindowShell::ProcessMessages() { QCoreApplication::processEvents(); }

void QtWindowShell::Detach(TForm1& /*form*/) {
  // The ports lose their parent before the view goes, so they keep no pointer to a destroyed
  // widget.
  ui_.SetParentWidget(nullptr);
  view_.reset();
  translation_.reset();
  shown_ = false;
}

void QtWindowShell::ReleaseApplication() { ownApplication_.reset(); }

}  // namespace wb
