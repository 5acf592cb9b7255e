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
  // The only other event to come is a watchdog a minute away: a wait that ignored its own
  // deadline would be ended by the watchdog, not hang the test.
  bool watchdog = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { watchdog = true; });
  guard.start(60'000);
  ports.WaitForEventsFor(0.02);
  EXPECT_FALSE(watchdog) << "the wait outlived its deadline until the watchdog ended it";
  guard.stop();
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
