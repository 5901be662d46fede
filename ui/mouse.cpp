#include "ui/mouse.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/heap.h"
#include "platform/paths.h"
#include "ui/menufile.h"
#include "ui/zorva7view.h"

namespace {

constexpr int kFreeTable = -9999;
constexpr const char* kChartButtonFile = "legend.dat";

// The chart-button records of "legend.dat", loaded on first use.
CHART_BUTTON* ChartButtonTable = nullptr;
int chart_button_count = 0;
bool chart_buttons_loaded = false;

void load_chart_buttons() {
  chart_buttons_loaded = true;
  std::FILE* file = platform::open_file(kChartButtonFile, "r");
  if (!file) return;
  const std::vector<CHART_BUTTON> buttons = read_chart_buttons(file);
  std::fclose(file);
  if (buttons.empty()) return;
  const auto bytes = static_cast<uint32_t>(buttons.size() * sizeof(CHART_BUTTON));
  ChartButtonTable = static_cast<CHART_BUTTON*>(MEM_ALLOC(bytes));
  if (!ChartButtonTable) return;
  std::memcpy(ChartButtonTable, buttons.data(), bytes);
  chart_button_count = static_cast<int>(buttons.size());
}

}  // namespace

int LookupLegendButton(int id, int* left, int* right, int* middle) {
  if (id == kFreeTable) {
    if (ChartButtonTable) MEM_FREE(ChartButtonTable);
    ChartButtonTable = nullptr;
    chart_button_count = 0;
    chart_buttons_loaded = false;
    return 0;
  }
  if (!chart_buttons_loaded) load_chart_buttons();
  for (int k = 0; k < chart_button_count; ++k) {
    const CHART_BUTTON& button = ChartButtonTable[k];
    if (button.id != id) continue;
    if (left) *left = button.left;
    if (right) *right = button.right;
    if (middle) *middle = button.middle;
    return 0;
  }
  return -1;
}

int CZorva7View::FindObjectByNumber(int /*code*/, int /*prompt*/) {
  // TODO: not yet built
  return 0;
}
