/*
 * Looks up the commands of chart buttons and centres the chart on an object the user names. The
 * button records are read from "legend.dat" at the first lookup and stay in a heap block shared by
 * later lookups, until a call with kFreeTable releases it. The object search runs from the prompt
 * through the dispatch table to either a message or a new chart centre.
 */
#include "ui/mouse.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/heap.h"
#include "platform/paths.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/menufile.h"
#include "ui/msgbox.h"
#include "ui/zorva7view.h"

namespace {

constexpr int kFreeTable = -9999;
constexpr const char* kChartButtonFile = "legend.dat";

// The chart-button records of "legend.dat", loaded on first use.
CHART_BUTTON* ChartButtonTable = nullptr;
int chart_button_count = 0;
bool chart_buttons_loaded = false;

void load_chart_buttons() {
  // Set before the file is opened, so that a missing or empty file is not tried again at each
  // lookup; the count then stays 0 and lookups give -1.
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
    // Clearing the flag lets the next lookup load the file afresh.
    chart_buttons_loaded = false;
    return 0;
  }
  if (!chart_buttons_loaded) load_chart_buttons();
  for (int k = 0; k < chart_button_count; ++k) {
    const CHART_BUTTON& button = ChartButtonTable[k];
    // With duplicate ids the first record wins. Outputs passed as null are skipped, and on -1 none
    // is written.
    if (button.id != id) continue;
    if (left) *left = button.left;
    if (right) *right = button.right;
    if (middle) *middle = button.middle;
    return 0;
  }
  return -1;
}

int CZorva7View::FindObjectByNumber(int code, int prompt) {
  std::string text;
  if (AskString(text, prompt, prompt + 4000) != 0) return 0;
  double position[2] = {0.0, 0.0};
  const int result = DISPATCH.get_object_position(chart(), code, text.c_str(), position);
  if (result != 0) {
    // texts: 99, 107, 836, 837, 838
    int message = 99;
    if (code == 0x1007) message = 107;
    // The result matters for this code alone: -3 gives text 837, -4 gives 838, any other failure
    // 836.
    if (code == 0x100A) message = result == -3 ? 837 : result == -4 ? 838 : 836;
    show_message_box(this, "ZORVA", QString::fromStdString(language_text(message)));
    return 0;
  }
  DISPATCH.set_chart_centre(chart(), position, 1);
  return 1;
}
