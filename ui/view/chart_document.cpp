#include "ui/view/chart_document.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/pipeline/handle_interface.h"
#include "engine/commands/command_table.h"
#include "engine/marks/mark_files.h"
#include "engine/marks/startup_globals.h"
#include "engine/pipeline/chart_record.h"
#include "engine/sky/chart_time.h"
#include "engine/sky/projection.h"
#include "engine/text/language_texts.h"
#include "engine/text/name_lists.h"
#include "engine/text/text_ids.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/message_box.h"
#include "ui/window/window_state.h"

namespace {

// The start-up failure in English, for when the language file cannot be
// read either.
constexpr const char* kStartupFailure =
    "The chart could not be set up: its start-up file startup.mar is missing or cannot be read, "
    "and so is the language file text\\strings.dat.\nCheck the data folder and start the program again.";

QString engine_text(int n) { return QString::fromStdString(language_text(n)); }

constexpr int kObjectNotFound = TEXT_OBJECT_NOT_FOUND;

}  // namespace

CZorva7Doc::CZorva7Doc() : chart_(init_chart()) {}

CZorva7Doc::~CZorva7Doc() {
  free_chart(chart_);
  shutdown_engine(nullptr);
  if (const char* report = report_held_memory())
    show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromUtf8(report));
}

bool CZorva7Doc::SaveStartupFile(std::string* error) {
  if (chart_ < 0 || keep_startup_file_) return true;
  if (write_mar_file(chart_, STARTUP_FILE, nullptr) == 0) return true;
  *error = mark_file_write_error();
  return false;
}

void CZorva7Doc::ReportDamagedStartupFile() {
  const std::optional<DamagedStartupFile> damaged = take_damaged_startup_file();
  if (!damaged) return;
  const std::string reason = describe_mark_file_damage(damaged->damage);
  std::optional<std::string> text;
  if (damaged->kept_as.empty()) {
    // It could not be moved aside: it is not written over either.
    keep_startup_file_ = true;
    text = format_text(3062, "%s %s", damaged->file.c_str(), reason.c_str());
  } else {
    text = format_text(3061, "%s %s %s", damaged->file.c_str(), reason.c_str(), damaged->kept_as.c_str());
  }
  show_message_box(nullptr, MESSAGE_BOX_TITLE,
                   QString::fromStdString(text.value_or(damaged->file + ": " + reason + " " + damaged->kept_as)));
}

bool CZorva7Doc::OnNewDocument() {
  int read = read_mar_file(chart_, "startup");
  // A start-up file damaged since the program started is set aside as one
  // found at the start is.
  if (read == MARK_FILE_DAMAGED && set_aside_damaged_startup_file()) read = read_mar_file(chart_, "startup");
  ReportDamagedStartupFile();
  if (read != 0) {
    // Without the language file the failure is still worded.
    const QString text = engine_text(TEXT_STARTUP_FILE_MISSING) + engine_text(TEXT_CHECK_DATA_FOLDER);
    show_message_box(nullptr, MESSAGE_BOX_TITLE, text.isEmpty() ? QString::fromLatin1(kStartupFailure) : text);
    return false;
  }
  if (chart_param_int(chart_, PARAM_EARTH_MAP) == 0) {
    // A chart with the zenith up comes back looking the same way (a zenith
    // chart at the zenith of now), not at the stars that were there when
    // it was closed.
    const HorizonView view(chart_);
    set_chart_param_double(chart_, PARAM_JD, get_current_jd());
    view.restore();
  }
  run_command_line(chart_, CommandLineText);
  rebuild_palette(chart_);
  if (!hotkey_table) hotkey_table = load_hotkey_table();
  return true;
}

namespace {

// An option starts at a '-' that begins the text or follows a blank, with
// a letter after it.
bool option_starts_at(std::string_view text, size_t i) {
  return text[i] == '-' && (i == 0 || text[i - 1] == ' ') && i + 1 < text.size() &&
         std::isalpha(static_cast<unsigned char>(text[i + 1]));
}

// A failed option in one message: the option, and the reason in the
// language text the engine gave.
void report_failed_option(const CommandLineOption& option, int result) {
  const std::string shown = std::string("-") + option.letter + option.value;
  std::string text = format_text(3073, "%s", shown.c_str()).value_or(shown);
  if (result > 1) {
    if (const std::optional<std::string> reason = get_text(result)) text += " " + *reason;
  }
  show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString(text));
}

// The highest command number an -a option may give.
constexpr long kLastCommandNumber = 9999;

// The command number of an -a option's value, up to its comma: digits only,
// 1 to kLastCommandNumber; 0 when it is not one.
int action_option_number(const std::string& value) {
  const size_t comma = value.find(',');
  if (comma == std::string::npos || comma == 0 || comma > 4) return 0;
  long number = 0;
  for (size_t i = 0; i < comma; ++i) {
    if (value[i] < '0' || value[i] > '9') return 0;
    number = number * 10 + (value[i] - '0');
  }
  return number >= 1 && number <= kLastCommandNumber ? static_cast<int>(number) : 0;
}

void tell_option(int text, const std::string& shown) {
  const std::string options = get_text(TEXT_COMMAND_LINE_OPTIONS).value_or("");
  std::string said = format_text(text, "%s", shown.c_str()).value_or(shown);
  if (text == TEXT_UNKNOWN_OPTION) said += " " + options;
  show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString(said));
}

// "--help" among the words of the command line.
bool asks_for_help(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = std::min(text.find(' ', i), text.size());
    if (text.substr(i, end - i) == "--help") return true;
    i = end + 1;
  }
  return false;
}

void report_failed_mark_file(const std::string& name, int result) {
  const std::string reason =
      result == MARK_FILE_DAMAGED ? mark_file_read_error() : get_text(TEXT_CANNOT_BE_READ).value_or("");
  const auto text = format_text(3072, "%s %s", name.c_str(), reason.c_str());
  show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString(text.value_or(name + ": " + reason)));
}

}  // namespace

HorizonView::HorizonView(int chart) : chart_(chart) {
  // Only a chart with the zenith up seen from the ground is a view of the
  // sky above the horizon.
  active_ = chart_param_int(chart, PARAM_ZENITH_MODE) == 1 && chart_param_int(chart, PARAM_GEOCENTRIC) == 0 &&
            get_chart_centre(chart, horizon_, FRAME_HORIZON) == 0;
}

void HorizonView::restore() const {
  if (active_) set_chart_centre(chart_, horizon_, FRAME_HORIZON);
}

std::vector<CommandLineOption> parse_command_line(std::string_view text) {
  std::vector<CommandLineOption> options;
  size_t i = 0;
  while (i < text.size() && !option_starts_at(text, i)) ++i;
  while (i < text.size()) {
    size_t end = i + 2;
    while (end < text.size() && !option_starts_at(text, end)) ++end;
    // An option at the end with nothing after its letter has an empty value.
    std::string value(i + 2 < text.size() ? text.substr(i + 2, end - (i + 2)) : std::string_view());
    if (value.size() > COMMAND_LINE_VALUE_LIMIT) value.resize(COMMAND_LINE_VALUE_LIMIT);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    options.push_back({text[i + 1], std::move(value)});
    i = end;
  }
  return options;
}

void run_command_line(int chart, std::string_view text) {
  // The object an -o centred the chart on, or the zenith an -a centred it
  // on, while no later option moved it: a time given after it centres on
  // the object at that time (a planet has moved), or on the zenith then,
  // not on the place of the sky where the object or the zenith stood.
  std::string centred_on;
  bool on_zenith = false;
  if (asks_for_help(text)) {
    const std::string options = get_text(TEXT_COMMAND_LINE_OPTIONS).value_or("");
    std::printf("%s\n", options.c_str());
    std::fflush(stdout);
    show_message_box(nullptr, MESSAGE_BOX_TITLE, QString::fromStdString(options));
  }
  for (const CommandLineOption& option : parse_command_line(text)) {
    int result = 0;
    if (option.letter == 'a' || option.letter == 'm') centred_on.clear();
    if (option.letter == 'a' || option.letter == 'm' || option.letter == 'o') on_zenith = false;
    switch (option.letter) {
      case 'a': {
        const int number = action_option_number(option.value);
        if (number == 0) {
          tell_option(TEXT_ACTION_OPTION_FORM, "-a" + option.value);
          break;
        }
        const size_t comma = option.value.find(',');
        // A command that the chart engine does not carry out (one of the
        // window's, or no command at all) would do nothing without a word.
        const CommandRow* row = command_row(number);
        if (!row || row->executor == ACTION_UNKNOWN) {
          tell_option(2567, "-a" + option.value);
          break;
        }
        result = execute_action(chart, number, option.value.c_str() + comma + 1);
        on_zenith = number == CMD_CENTRE_ZENITH && result == 1;
        break;
      }
      case 'm': {
        if (option.value.empty()) break;
        const int read = read_mar_file(chart, option.value.c_str());
        if (read != 0) report_failed_mark_file(option.value, read);
        break;
      }
      case 'o':
        // The engine finds the object (1) or not (0).
        result = execute_action(chart, CMD_FIND_BY_NAME, option.value.c_str());
        if (result == 0) result = kObjectNotFound;
        if (result == 1) centred_on = option.value;
        break;
      case 't': {
        // A zenith chart shows the zenith of the time given; a chart centred
        // on an object, the object then.
        const HorizonView view(chart);
        result = execute_action(chart, CMD_TYPED_DATE, option.value.c_str());
        if (result == 1 && !centred_on.empty()) execute_action(chart, CMD_FIND_BY_NAME, centred_on.c_str());
        else if (result == 1 && on_zenith) execute_action(chart, CMD_CENTRE_ZENITH, "");
        else if (result == 1) view.restore();
        break;
      }
      default: tell_option(TEXT_UNKNOWN_OPTION, std::string("-") + option.letter + option.value); break;
    }
    if (result > 1 || result < 0) report_failed_option(option, result);
  }
}
