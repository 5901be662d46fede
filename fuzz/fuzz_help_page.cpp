// The drawing mark-up of a help page: every line of the input is read as a
// page line by the figure reader for a few line heights, scroll positions
// and picture sizes (the extremes among them).  Whatever the numbers, the
// figure lands in the band round the picture.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "ui/help/help_markup.h"

namespace {

struct View {
  int line_height;
  int top_line;
  int width;
  int height;
};
constexpr View kViews[] = {
    {16, 0, 600, 500}, {1, INT_MAX, 1, 1}, {INT_MAX, INT_MIN, 32767, 32767}, {40, -5, 1920, 1080}};

void check(const HelpFigure& figure, const View& view) {
  const long long wx = static_cast<long long>(view.width) * HELP_FIGURE_MARGIN;
  const long long wy = static_cast<long long>(view.height) * HELP_FIGURE_MARGIN;
  const long long wr = static_cast<long long>(std::max(view.width, view.height)) * (2 * HELP_FIGURE_MARGIN + 1);
  if (figure.x < -wx || figure.x > wx + view.width) fuzzing::fail("a figure's x lies outside the band");
  if (figure.y < -wy || figure.y > wy + view.height) fuzzing::fail("a figure's y lies outside the band");
  if (figure.r < -wr || figure.r > wr) fuzzing::fail("a circle is larger than the band");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  size_t pos = 0;
  while (pos <= page.size()) {
    size_t end = page.find('\n', pos);
    if (end == std::string_view::npos) end = page.size();
    std::string_view line = page.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (const View& view : kViews) {
      const HelpFigure figure = read_help_figure(line, view.line_height, view.top_line, view.width, view.height);
      if (figure.kind && figure.kind != 'm' && figure.kind != 'l' && figure.kind != 'c')
        fuzzing::fail("a figure of an unknown kind");
      check(figure, view);
    }
    pos = end + 1;
  }
  return 0;
}
