/*
 * Builds the magnitude, position and proper-motion lines of a star's information text. Each line
 * is formatted by text number, then handed to print_text, which prints nothing when no text comes
 * back.
 */
#include "catalogues/star_remarks_common.h"

#include <cmath>
#include <cstdlib>

#include "engine/chart.h"
#include "engine/markings.h"
#include "engine/remarks.h"
#include "engine/textfmt.h"
#include "engine/texts.h"
#include "ephix/angles.h"
#include "ephix/ephix.h"

namespace {

constexpr double kTenthArcsecond = 4.84813681109536e-07;

// The text goes in as an argument, so a percent sign in it is not read as a format.
void print_text(const std::optional<std::string>& text) {
  if (text) remarks_printf("%s", text->c_str());
}

}  // namespace

std::string catalogue_magnitude_text(long value, int decimals) {
  char buffer[40];
  return format_fixed_point(buffer, sizeof buffer, value, decimals);
}

void print_catalogue_magnitude(long value, int decimals) {
  print_text(format_text(336, "%s", catalogue_magnitude_text(value, decimals).c_str()));
}

void print_position_and_motion(CHART_INFO* chart, const double position[2], long pm1, long pm2) {
  // Right ascension is mirrored for the chart: 90 degrees becomes 270.
  double place[2] = {angles::wrap_two_pi(angles::TWO_PI - position[0] * angles::RADIANS_PER_DEGREE),
                     position[1] * angles::RADIANS_PER_DEGREE};
  ephix::precess_ra_dec(place, 2000.0, chart_epoch(chart));
  show_position(place, chart->format_flags_1, kTenthArcsecond);
  const long a = std::labs(pm1), d = std::labs(pm2);
  // The sign is printed apart because the quotient can lose it: -50 gives '-', 0 and 50.
  print_text(format_text(386, "%c %ld %ld", pm1 < 0 ? '-' : '+', a / 1000, a % 1000));
  print_text(format_text(387, "%c %ld %ld", pm2 < 0 ? '-' : '+', d / 1000, d % 1000));
  const long total = static_cast<long>(std::sqrt(static_cast<double>(pm1) * pm1 + static_cast<double>(pm2) * pm2));
  print_text(format_text(388, "%ld %ld", total / 1000, total % 1000));
}
