#pragma once
// The host program's own small window: the part it holds, and the two things a CAM user
// does with a user function: start it and unload it.

#include <QWidget>

#include "nxhost/host_session.h"

class QLabel;
class QPushButton;

namespace nxhost {

class HostWindow : public QWidget {
 public:
  HostWindow(HostSession& session, const QString& partName);
  // Loads the plug-in when it is not loaded and starts it.
  void StartPlugin();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // False when the plug-in stayed loaded.
  bool UnloadPlugin();
  void ShowHostBoxes();
  void UpdateState();

  HostSession& session_;
  QLabel* state_;
  QPushButton* start_;
  QPushButton* unload_;
};

}  // namespace nxhost
