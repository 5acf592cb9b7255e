#pragma once
// One QApplication for the render tests (offscreen).

#include <QApplication>

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "chart_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}
