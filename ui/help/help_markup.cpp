#include "ui/help/help_markup.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

constexpr long long kSixteenths = 16;

// The numbers "x,y,r" as far as they go (the rest stay 0), each held to
// the int range so that their products with an int stay in a long long.
void read_numbers(const std::string& text, long long numbers[3]) {
  const char* p = text.c_str();
  for (int k = 0; k < 3; ++k) {
    char* end = nullptr;
    const long long value = std::strtoll(p, &end, 10);
    if (end == p) return;
    numbers[k] = std::clamp<long long>(value, INT_MIN, INT_MAX);
    if (*end != ',') return;
    p = end + 1;
  }
}

}  // namespace

int clamp_to_picture(long long position, int size) {
  const long long band = static_cast<long long>(std::max(size, 1)) * HELP_FIGURE_MARGIN;
  return static_cast<int>(std::clamp(position, -band, band + size));
}

HelpFigure read_help_figure(std::string_view line, int line_height, int top_line, int width, int height) {
  HelpFigure figure;
  if (line.size() < 2 || line[0] != '@' || (line[1] != 'm' && line[1] != 'l' && line[1] != 'c')) return figure;
  figure.kind = line[1];
  long long numbers[3] = {0, 0, 0};
  read_numbers(std::string(line.substr(2)), numbers);
  const auto [px, py, pr] = numbers;
  const long long h = line_height;
  figure.x = clamp_to_picture(px * h / kSixteenths, width);
  figure.y = clamp_to_picture(py * h / kSixteenths - h * top_line, height);
  // A circle never needs to be larger than the band round the picture.
  const long long band = static_cast<long long>(std::max(width, height)) * (2 * HELP_FIGURE_MARGIN + 1);
  figure.r = static_cast<int>(std::clamp(pr * h / kSixteenths, -band, band));
  return figure;
}
