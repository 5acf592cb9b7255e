#include "launcher/launcher_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <cmath>

#include "api/workbench_api.h"

namespace launcher {

namespace {

// Tool paths cannot be made without a CAM host.
int32_t StandaloneCalcPocket(void* /*operation*/, int32_t /*hostMode*/) { return -1; }
void StandaloneReloadGeometry() {}

QIcon ProgramIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0, 0, 128));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(1, 1, 30, 30, 5, 5);
  p.setPen(QPen(QColor(255, 255, 0), 2.5));
  p.setBrush(Qt::NoBrush);
  // A spiral tool path seen from above.
  QPainterPath path(QPointF(16, 16));
  for (int i = 1; i <= 60; ++i) {
    const double a = i * 0.35;
    const double r = i * 0.22;
    path.lineTo(16 + r * std::cos(a), 16 + r * std::sin(a));
  }
  p.drawPath(path);
  return QIcon(pixmap);
}

}  // namespace

LauncherWindow::LauncherWindow(std::string resultsFile)
    : resultsFile_(std::move(resultsFile)), button1_(new QPushButton(this)) {
  setObjectName("SynavorStandalone");
  setWindowTitle(QStringLiteral("Synavor (Автономный режим)"));
  setWindowIcon(ProgramIcon());
  // 208 × 125 with the frame: the client area the button was placed in.
  move(568, 2);
  setFixedSize(200, 98);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(16);
  font.setBold(true);
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
  palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
  setPalette(palette);

  button1_->setObjectName("Button1");
  button1_->setText(QStringLiteral("Закрыть"));
  button1_->setGeometry(19, 19, 164, 56);
  button1_->setFocus();
  QObject::connect(button1_, &QPushButton::clicked, this, [this] { close(); });  // Button1Click
}

void LauncherWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Once: a launcher minimised and restored is shown again but opens nothing new. The
  // workbench opens right after this show has been served, as the window's OnShow would.
  if (workbenchShown_ || showPending_) return;
  showPending_ = true;
  QTimer::singleShot(0, this, [this] { FormShow(); });
}

void LauncherWindow::FormShow() {
  const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
  ShowForm(nullptr, program.constData(), resultsFile_.c_str());
  AddCallBack(reinterpret_cast<void*>(&StandaloneCalcPocket), 1);
  AddCallBack(reinterpret_cast<void*>(&StandaloneReloadGeometry), 2);
  workbenchShown_ = true;
}

void LauncherWindow::closeEvent(QCloseEvent* event) {
  // The workbench may ask about unsaved results; a Cancel keeps everything open.
  switch (UnloadWorkbench(1)) {
    case 0:
      event->ignore();
      return;
    case 2:
      // A results file is being read (told to stop) or written: closed once it has ended.
      event->ignore();
      QTimer::singleShot(10, this, [this] { close(); });
      return;
    default:
      break;
  }
  event->accept();
  QCoreApplication::quit();
}

}  // namespace launcher
