/*
 * Checks how a sky position and radius become the query text of a region request, and how a server
 * setting and a path become the address it goes to. Both functions return an optional, empty when
 * the place or the setting cannot be used. The settings come from a process-wide reader, which the
 * last test replaces and then clears.
 */
#include "fetcher/query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/files/settings_source.h"

namespace {

struct RegionCase {
  double ra, dec;
  const char* radius;
  const char* expected_start;  // up to and including r2=...
};

TEST(RegionQuery, EncodesTheCentreAndRadius) {
  // RA is given in degrees and sent as hours: 160 / 15 is 10 h 40 min. Seconds are cut, not
  // rounded, so 359.99999999 stays 23:59:59.
  const RegionCase cases[] = {
      {160, -15.5, "7.3", "ra=10%3A40%3A00&dec=%2D15%3A30%3A00&r1=0&r2=7.3&"},
      // Less than one arcsecond north: the sign goes out as minus.
      {0, 0.0001, "1", "ra=00%3A00%3A00&dec=%2D00%3A00%3A00&r1=0&r2=1&"},
      {10.5, 45.25, "2", "ra=00%3A42%3A00&dec=%2B45%3A15%3A00&r1=0&r2=2&"},
      // The RA is taken into 0..24 h first.
      {-15, 0, "1", "ra=23%3A00%3A00&dec=%2D00%3A00%3A00&r1=0&r2=1&"},
      {720 + 160, -15.5, "7.3", "ra=10%3A40%3A00&dec=%2D15%3A30%3A00&r1=0&r2=7.3&"},
      {359.99999999, -90, "1", "ra=23%3A59%3A59&dec=%2D90%3A00%3A00&r1=0&r2=1&"},
      // The radius text cannot add parameters of its own.
      {0, 0, "7&n=1 #", "ra=00%3A00%3A00&dec=%2D00%3A00%3A00&r1=0&r2=7%26n%3D1%20%23&"},
  };
  for (const RegionCase& c : cases) {
    const auto query = region_query(c.ra, c.dec, c.radius);
    ASSERT_TRUE(query) << c.ra;
    EXPECT_EQ(query->substr(0, std::string(c.expected_start).size()), c.expected_start) << *query;
  }
  EXPECT_EQ(*region_query(160, -15.5, "7.3"),
            "ra=10%3A40%3A00&dec=%2D15%3A30%3A00&r1=0&r2=7.3&m1=0.0&m2=19.5&n=5000&submit2=Submit+Request");
}

TEST(RegionQuery, RefusesPlacesOutsideTheSky) {
  EXPECT_FALSE(region_query(0, 90.5, "1"));
  EXPECT_FALSE(region_query(0, 1e300, "1"));
  EXPECT_FALSE(region_query(NAN, 0, "1"));
  EXPECT_FALSE(region_query(INFINITY, 0, "1"));
  // A finite RA of any size wraps into the circle, but a declination has no such wrap.
  EXPECT_TRUE(region_query(1e300, 0, "1"));
}

TEST(ServiceEndpoint, ComesFromTheSettingOnly) {
  platform::set_setting_reader([](const char* key) -> std::string {
    if (std::string(key) == GSC_SERVER_SETTING) return "127.0.0.1:8080/";
    if (std::string(key) == USNOA_SERVER_SETTING) return "https://stars.example/base";
    return "";
  });
  // The scheme is added only where the setting has none, and one slash joins the parts whether or
  // not the setting ends in one.
  EXPECT_EQ(*service_endpoint(GSC_SERVER_SETTING, GSC_QUERY_PATH), "http://127.0.0.1:8080/cgi-bin/skyfetchquery.exe?");
  EXPECT_EQ(*service_endpoint(USNOA_SERVER_SETTING, USNOA_QUERY_PATH),
            "https://stars.example/base/skycat/servers/usnoa_res?");
  platform::set_setting_reader({});
  EXPECT_FALSE(service_endpoint(GSC_SERVER_SETTING, GSC_QUERY_PATH));
}

}  // namespace
