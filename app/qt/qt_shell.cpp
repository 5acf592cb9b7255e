#include "app/qt/qt_shell.h"

#include "platform/chart/qt/qt_support.h"
#include "app/pipeline/calculation_pipeline.h"
#include "app/qt/qt_pipeline_canvas.h"

namespace wb {

QtWindowShell::QtWindowShell() = default;

QtWindowShell::~QtWindowShell() = default;

vcl::UiPorts& QtWindowShell::Ports() {
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "Cavitord";
    static char* argv[] = {name, nullptr};
    ownApplication_ = std::make_unique<QApplication>(argc, argv);
  }
  return ports_;
}

void QtWindowShell::Attach(TForm1& form, void* parent) {
  view_ = std::make_unique<WindowView>(form);
  if (parent != nullptr) view_->Window()->setParent(static_cast<QWidget*>(parent), Qt::Window);
  ui_.SetParentWidget(view_->Window());
  if (form.Pipeline) {
    form.Pipeline->SetCanvas(MakeQtPipelineCanvas(chart::ToQFont(form.GeometryChart.Title().font)));
  }
}

void QtWindowShell::Show(TForm1& /*form*/) {
  QWidget* window = view_->Window();
  if (window->isMinimized()) window->showNormal();
  window->show();
  window->raise();
  window->activateWindow();
}

void QtWindowShell::ProcessMessages() { QCoreApplication::processEvents(); }

void QtWindowShell::Detach(TForm1& /*form*/) {
  ui_.SetParentWidget(nullptr);
  view_.reset();
}

void QtWindowShell::ReleaseApplication() { ownApplication_.reset(); }

}  // namespace wb
