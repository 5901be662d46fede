// Sending to and timing the exchange with a serial device.
#include "telescope/serial_exchange.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/system/clock.h"
#include "platform/system/serial_port.h"
#include "tests/telescope/scope_simulator.h"

namespace {

// A deadline of zero has to fail before the first byte goes out and hand back the byte it stopped
// at, 'a'; an empty text counts as sent.
TEST(SendString, DeadlineAndEmptyText) {
  testing_support::ScopeSimulator mount(testing_support::ScopeSimulator::Protocol::LX200);
  std::string error;
  auto port = platform::SerialPort::open(mount.path(), {9600, 'n', 1}, 50, &error);
  ASSERT_TRUE(port) << error;
  unsigned char unsent = 0;
  EXPECT_FALSE(send_string(port.get(), "abc", platform::Deadline(0), &unsent));
  EXPECT_EQ(unsent, 'a') << "nothing sent past the deadline";
  EXPECT_TRUE(send_string(port.get(), "", platform::Deadline(1000)));
  EXPECT_TRUE(send_string(port.get(), "xyz", platform::Deadline(1000)));
  // The device records on its own thread, so the bytes appear some time after the send. Matching
  // the whole record against "xyz" also shows that "abc" left nothing on the line.
  const platform::Deadline wait(500);
  while (mount.received().size() < 3 && !wait.expired()) usleep(5000);
  EXPECT_EQ(mount.received(), "xyz");
}

TEST(Delays, TimedOnTheSteadyClock) {
  for (int ms : {0, 30, 110}) {
    const int64_t start = platform::steady_ms();
    delay_ms(ms);
    const int64_t delay_took = platform::steady_ms() - start;
    spin_delay(ms);
    // With start at 1000, the delay ending at 1031 and the spin at 1062, this is 62 - 31 = 31.
    const int64_t spin_took = platform::steady_ms() - start - delay_took;
    EXPECT_GE(delay_took, ms);
    EXPECT_LT(delay_took, ms + 200);
    EXPECT_GE(spin_took, ms) << "not a fraction of it";
    EXPECT_LT(spin_took, ms + 200);
  }
}

}  // namespace
