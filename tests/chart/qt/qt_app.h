#pragma once
// One QApplication for the Qt tests (offscreen), made before the first test and destroyed
// after the last one, while Qt's own statics still live.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

class QtAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "chart_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

inline ::testing::Environment* const kQtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// Kept for the fixtures: the application exists once the tests run.
inline void TestApp() {}
