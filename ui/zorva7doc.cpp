#include "ui/zorva7doc.h"

#include <cstdlib>
#include <string>

#include "engine/commands.h"
#include "engine/interfac.h"
#include "engine/markfile.h"
#include "engine/namelists.h"
#include "engine/projection.h"
#include "engine/startup.h"
#include "ui/dialogs.h"
#include "ui/msgbox.h"
#include "ui/winstate.h"

namespace {

// The start-up failure in English, for when the language file cannot be
// read either.
constexpr const char* kStartupFailure =
    "The chart could not be set up: its start-up file startup.mar is missing or cannot be read, "
    "and so is the language file text\\strings.dat.\nCheck the data folder and start the program again.";

QString engine_text(int n) { return QString::fromStdString(language_text(n)); }  // texts: 407-408

}  // namespace

CZorva7Doc::CZorva7Doc() : chart_(InitChart()) {}

CZorva7Doc::~CZorva7Doc() {
  FreeChart(chart_);
  ShutdownCharts();
  if (const char* report = ReportHeldMemory()) show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromUtf8(report));
}

bool CZorva7Doc::SaveStartupFile(std::string* error) {
  if (chart_ < 0) return true;
  if (WriteMarkFile(chart_, STARTUP_FILE, nullptr) == 0) return true;
  *error = mark_file_write_error();
  return false;
}

bool CZorva7Doc::OnNewDocument() {
  if (ReadMarkFile(chart_, "startup") != 0) {
    // Without the language file the failure is still worded.
    const QString text = engine_text(407) + engine_text(408);
    show_message_box(nullptr, MESSAGE_BOX_TITLE, text.isEmpty() ? QString::fromLatin1(kStartupFailure) : text);
    return false;
  }
  if (GetChartParam(chart_, PARAM_EARTH_MAP) == 0) {
    // A chart with the zenith up is a view of the sky above the horizon: it
    // comes back looking the same way (a zenith chart at the zenith of
    // now), not at the stars that were there when it was closed.
    double horizon[2] = {};
    const bool horizon_view = GetChartParam(chart_, PARAM_ZENITH_MODE) == 1 &&
                              GetChartParam(chart_, PARAM_GEOCENTRIC) == 0 &&
                              GetChartCentre(chart_, horizon, FRAME_HORIZON) == 0;
    SetChartParamDouble(chart_, PARAM_JD, GetCurrentJd(chart_));
    if (horizon_view) SetChartCentre(chart_, horizon, FRAME_HORIZON);
  }
  run_command_line(chart_, CommandLineText);
  RebuildPalette(chart_);
  if (!hotkey_table) hotkey_table = load_hotkey_table();
  return true;
}

std::vector<COMMAND_LINE_OPTION> parse_command_line(std::string_view text) {
  std::vector<COMMAND_LINE_OPTION> options;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '-' || i + 2 >= text.size()) continue;
    size_t end = text.find('-', i + 2);
    if (end == std::string_view::npos) end = text.size();
    std::string value(text.substr(i + 2, end - (i + 2)));
    if (value.size() > COMMAND_LINE_VALUE_LIMIT) value.resize(COMMAND_LINE_VALUE_LIMIT);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    options.push_back({text[i + 1], std::move(value)});
    i += 2;  // the loop's step makes it i + 3
  }
  return options;
}

void run_command_line(int chart, std::string_view text) {
  for (const COMMAND_LINE_OPTION& option : parse_command_line(text)) {
    switch (option.letter) {
      case 'a': {
        const size_t comma = option.value.find(',');
        if (comma == std::string::npos) break;
        const int number = std::atoi(option.value.substr(0, comma).c_str());
        if (number > 0) ChartAction(chart, number, option.value.c_str() + comma + 1);
        break;
      }
      case 'm': ReadMarkFile(chart, option.value.c_str()); break;
      case 'o': ChartAction(chart, CMD_FIND_BY_NAME, option.value.c_str()); break;
      case 't': ChartAction(chart, CMD_TYPED_DATE, option.value.c_str()); break;
      default: break;
    }
  }
}
