/*
 * Builds overlay elements as byte strings and writes them to a file in the order given. An element
 * is a text line, and those with a position append packed 3-byte angles directly after its line
 * feed, with nothing to close them.
 */
#include "datagen/user_overlay_writer.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

namespace datagen {
namespace {

std::string line(char kind, bool shown, const std::string& rest) {
  return std::string(1, kind) + (shown ? ' ' : '!') + rest + "\n";
}

// Always a zero and then the code padded with blanks to three places: 7 gives "0  7".
std::string code_field(int code) {
  char text[16];
  std::snprintf(text, sizeof text, "0%3d", code);
  return text;
}

}  // namespace

// The half-turn shift puts angle 0 in mid-range: 8388608, stored as the bytes 00 00 80. Both -pi
// and pi become 0.
std::string uov_angle(double angle) {
  constexpr double pi = std::numbers::pi;
  const long v = static_cast<long>(std::trunc(std::fmod(angle + pi, 2.0 * pi) * 16777216.0 / (2.0 * pi)));
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF)};
}

std::string uov_point(const UovPoint& p) { return uov_angle(p.first) + uov_angle(p.second); }

std::string uov_name(const std::string& name) { return "n " + name + "\n"; }
std::string uov_remark(const std::string& text) { return "r " + text + "\n"; }

// Packed points may contain a line-feed byte, so the count in the header is what tells where they
// end, six bytes each.
std::string uov_polyline(char kind, int code, const std::vector<UovPoint>& points, bool shown) {
  std::string out = line(kind, shown, code_field(code) + " " + std::to_string(points.size()));
  for (const UovPoint& p : points) out += uov_point(p);
  return out;
}

std::string uov_track(int code, const std::vector<UovPoint>& points, int k, double first_jd, double step, int m,
                      bool shown) {
  char fields[96];
  std::snprintf(fields, sizeof fields, " %zu %d %.7f %.9f %d", points.size(), k, first_jd, step, m);
  std::string out = line('x', shown, code_field(code) + fields);
  for (const UovPoint& p : points) out += uov_point(p);
  return out;
}

std::string uov_star(int hundredths, const UovPoint& p, bool shown) {
  return line('s', shown, "0" + std::to_string(hundredths)) + uov_point(p);
}

std::string uov_text(int code, const std::string& text, const UovPoint& p, bool shown) {
  return line('t', shown, code_field(code) + " " + text) + uov_point(p);
}

// The radius takes the same half-turn shift as a coordinate, so radius 0 is not stored as zero
// bytes.
std::string uov_circle(int code, const UovPoint& centre, double radius, bool shown) {
  return line('e', shown, code_field(code)) + uov_point(centre) + uov_angle(radius);
}

bool write_user_overlay(const std::string& path, const std::vector<std::string>& elements) {
  // Binary mode keeps line-feed bytes inside packed angles from being translated.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& e : elements) out.write(e.data(), static_cast<std::streamsize>(e.size()));
  // Flushing first lets a failure of the buffered write show in the result.
  return static_cast<bool>(out.flush());
}

}  // namespace datagen
