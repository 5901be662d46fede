// What the telescope tests share: a chart with a short telescope time-out,
// the settings that put the simulated mount on port 1, the message boxes
// shown, and small helpers for positions.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/chart/chart.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/services/ui_services.h"
#include "ephix/angles.h"
#include "platform/system/clock.h"
#include "telescope/encoders.h"
#include "telescope/scope_protocols.h"
#include "tests/support/temp_dir.h"
#include "tests/telescope/scope_simulator.h"

namespace testing_support {

// The message boxes shown since the test began, as "title|text".
inline std::vector<std::string>& messages() {
  static std::vector<std::string> shown;
  return shown;
}
inline void record_message(const char* title, const char* text) {
  messages().push_back(std::string(title) + "|" + text);
}

// (reversed RA, dec) of an RA in hours and a dec in degrees.
inline std::vector<double> sky(double ra_hours, double dec_degrees) {
  return {-ra_hours * angles::PI / 12.0, dec_degrees * angles::RADIANS_PER_DEGREE};
}

// The difference of two angles, reduced into -pi..pi.
inline double angle_gap(double a, double b) { return std::remainder(a - b, angles::TWO_PI); }

// Waits a little for the mount to have received the characters.
inline std::string received_when(const ScopeSimulator& mount, size_t count) {
  const platform::Deadline wait(500);
  while (mount.received().size() < count && !wait.expired()) usleep(5000);
  return mount.received();
}

class ScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    here_ = std::make_unique<ScopedCurrentDir>(work_.path());
    std::strcpy(data_dir_list, "X:\\zorva\\");
    get_setting(nullptr);
    register_message_box(record_message);
    messages().clear();
    chart_ = init_chart();
    ASSERT_EQ(chart_, 0);
    set_chart_param_int(0, PARAM_SCOPE_TIMEOUT, 1);
    set_chart_param_int(0, PARAM_SCOPE_CMD_DELAY, 0);
    set_chart_param_int(0, PARAM_SCOPE_PORT, 1);
    long_position_format = 0;
    sky_comm_baud = 2400;
    encoder_zero_offsets[0] = encoder_zero_offsets[1] = 0;
  }
  void TearDown() override {
    for (int h = 0; h < MAX_CHARTS; ++h) {
      if (chart_table[h]) free_chart(h);
    }
    get_setting(nullptr);
    register_message_box(nullptr);
    data_dir_list[0] = '\0';
    long_position_format = 0;
    sky_comm_baud = 2400;
    encoder_zero_offsets[0] = encoder_zero_offsets[1] = 0;
  }
  // Port 1 is the mount's device; the telescope works in J2000 with a read
  // time-out of 100 ms unless the extra lines say otherwise.
  void use(const ScopeSimulator& mount, const std::string& extra = "") {
    const auto unless = [&](const char* key, const char* line) {
      return extra.find(key) == std::string::npos ? std::string(line) : std::string();
    };
    work_.write("zorva.dat", "SERIAL_PORT_1=" + mount.path() + "\n" + unless("SCOPE_TIMEOUT_MS", "SCOPE_TIMEOUT_MS=100\n") +
                                 unless("SCOPE_EPOCH", "SCOPE_EPOCH=2000\n") + extra);
    get_setting(nullptr);
  }

  TempDir work_;
  std::unique_ptr<ScopedCurrentDir> here_;
  int chart_ = -1;
};

}  // namespace testing_support
