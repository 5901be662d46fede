// Writers of user overlay files (".uov"; the layout is described in
// catalogues/user/user_overlays.h): one element of each kind, as bytes, so that
// tests and fuzz seeds can put together files whole or damaged.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace datagen {

// A sky point in the chart's form: reversed RA and declination, radians.
using UovPoint = std::pair<double, double>;

// The three bytes of a 24-bit angle, least significant first:
// trunc(fmod(angle + pi, 2 pi) 2^24 / 2 pi).
std::string uov_angle(double angle);
std::string uov_point(const UovPoint& p);

// Elements; shown = false writes '!' in column 1.
std::string uov_name(const std::string& name);
std::string uov_remark(const std::string& text);
// kind 'l', 'c' or 'f'.
std::string uov_polyline(char kind, int code, const std::vector<UovPoint>& points, bool shown = true);
std::string uov_track(int code, const std::vector<UovPoint>& points, int k, double first_jd, double step, int m,
                      bool shown = true);
std::string uov_star(int hundredths, const UovPoint& p, bool shown = true);
std::string uov_text(int code, const std::string& text, const UovPoint& p, bool shown = true);
std::string uov_circle(int code, const UovPoint& centre, double radius, bool shown = true);

// Writes the elements one after another to path; false on failure.
bool write_user_overlay(const std::string& path, const std::vector<std::string>& elements);

}  // namespace datagen
