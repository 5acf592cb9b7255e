// The Qt pump's wait with a deadline: it sleeps, an event ends it early, and the deadline
// ends it when nothing comes. A wait that ignored either would hang here until the test's
// time limit.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "platform/qtview/qt_ports.h"

namespace {

TEST(QtTimedWait, AnEventEndsTheWaitBeforeItsDeadline) {
  qtview::QtUiPorts ports;
  QCoreApplication::processEvents();  // whatever earlier tests left waiting
  bool fired = false;
  QTimer::singleShot(10, [&] { fired = true; });
  // An hour: only the event can end it within the test's time limit.
  ports.WaitForEventsFor(3600);
  EXPECT_TRUE(fired);
}

TEST(QtTimedWait, TheDeadlineEndsAWaitThatNoEventEnds) {
  qtview::QtUiPorts ports;
  QCoreApplication::processEvents();
  ports.WaitForEventsFor(0.02);
  // No time left: the waiting events are served and the call returns.
  for (double seconds : {0.0, -1.0}) {
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    ports.WaitForEventsFor(seconds);
    EXPECT_TRUE(fired) << seconds;
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
