#include "engine/cursor_marks.h"

void draw_cursor_symbol(CHART_INFO* /*chart*/, int /*x*/, int /*y*/) {
  // TODO: not yet built
}
