/*
 * Builds the URL text for two web services from settings, coordinates and ready-made query text. A
 * caller joins the base from service_endpoint, which ends in the service's path, to the text from
 * region_query or usnoa_query. Nothing here sends a request; a bad centre or an empty server
 * setting comes back as nullopt.
 */
#include "fetcher/query.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ephix/angles.h"
#include "platform/files/settings_source.h"

std::string percent_encode(const std::string& text) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Through a signed char, a byte above 127 would give a negative index into HEX; '+' (0x2B)
    // becomes %2B.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += HEX[byte >> 4];
      out += HEX[byte & 15];
    }
  }
  return out;
}

std::optional<std::string> service_endpoint(const char* setting_key, const char* path) {
  std::string server = platform::setting(setting_key);
  while (!server.empty() && (server.back() == ' ' || server.back() == '\r' || server.back() == '/')) server.pop_back();
  if (server.empty()) return std::nullopt;
  if (server.find("://") == std::string::npos) server = "http://" + server;
  return server + path;
}

namespace {

// A value in at least two digits.
std::string two_digits(long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%02ld", value);
  return text;
}

}  // namespace

std::optional<std::string> region_query(double ra_degrees, double dec_degrees, const std::string& radius) {
  // NaN passes the range test, since its comparison with 90 is false, so the finite checks are
  // needed before the casts to long.
  if (!std::isfinite(ra_degrees) || !std::isfinite(dec_degrees) || std::fabs(dec_degrees) > 90) return std::nullopt;
  const double ra = angles::wrap_360(ra_degrees);
  // Seconds of time, truncated; a value that rounds up to 360 degrees is 0 h.
  long s = static_cast<long>(ra * 240.0);
  if (s >= angles::TIME_SECONDS_PER_TURN) s -= angles::TIME_SECONDS_PER_TURN;
  // RA 160 gives 38400 seconds: 10, 40 and 00.
  std::string query = "ra=" + two_digits(s / 3600) + "%3A" + two_digits((s / 60) % 60) + "%3A" + two_digits(s % 60);
  // Arcseconds, truncated; a Dec of less than one arcsecond north goes out
  // with the minus sign, as the service has always been sent it.
  const long a = static_cast<long>(dec_degrees * 3600.0);
  const long m = std::labs(a);
  query += std::string("&dec=") + (a > 0 ? "%2B" : "%2D") + two_digits(m / 3600) + "%3A" + two_digits((m / 60) % 60) +
           "%3A" + two_digits(m % 60);
  query += "&r1=0&r2=" + percent_encode(radius) + "&m1=0.0&m2=19.5&n=5000&submit2=Submit+Request";
  return query;
}

std::string usnoa_query(const std::string& query_text) {
  return "catalogue=usnoa&epoch=2000.0&chart=0&" + query_text + "&magbright=0&magfaint=100.&format=1&sort=mr&nout=1000";
}
