// The telescope and modem commands of the view: the port and type, reading
// the telescope and slewing it to the chart centre, the hand pad, the
// position stream, the focuser, the modem time service and the SkyComm bus
// speed.
#include "ui/commands/scope_commands.h"

#include <QString>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "engine/pipeline/handle_interface.h"
#include "engine/chart/chart_parameters.h"
#include "engine/commands/command_table.h"
#include "engine/sky/projection.h"
#include "engine/text/language_texts.h"
#include "engine/services/ui_services.h"
#include "engine/runtime/trace.h"
#include "engine/text/text_ids.h"
#include "platform/system/serial_port.h"
#include "telescope/modem.h"
#include "telescope/serial_exchange.h"
#include "telescope/scope_protocols.h"
#include "ui/forms/checked_number.h"
#include "ui/forms/dialog_services.h"
#include "ui/commands/dispatcher.h"
#include "ui/forms/message_box.h"
#include "ui/menus/menu_bar.h"
#include "ui/dialogs/scope_dialogs.h"
#include "ui/commands/view_commands.h"

int LastFocusCommand = 0;

namespace {

constexpr int kBadBaudRate = TEXT_BAD_BAUD_RATE;
// The most of a refused entry that its message repeats.
constexpr size_t kShownEntry = 40;

// The focuser's motions: in, stop, out; then fast and slow.
constexpr const char* kFocusTexts[] = {":F-#", ":FQ#", ":F+#", ":FF#", ":FS#"};
constexpr int kFocusStop = CMD_FOCUS_FIRST + 1;
constexpr int kSentToScope = TEXT_SENT_TO_SCOPE;
// The SkyComm bus speed's prompt (read_baud_rate holds the speeds a line takes).
constexpr int kBaudPrompt = TEXT_BAUD_PROMPT;

}  // namespace

std::optional<int> read_baud_rate(const std::string& typed) {
  const std::optional<int> baud = read_whole_number(typed, 1, std::numeric_limits<int>::max());
  if (!baud || !platform::is_serial_speed(*baud)) return std::nullopt;
  return baud;
}

const char* focus_command_text(int n) {
  if (n < CMD_FOCUS_FIRST || n > CMD_FOCUS_LAST) return nullptr;
  return kFocusTexts[n - CMD_FOCUS_FIRST];
}

namespace {

// Tells why a telescope command could not act, once: nothing when the
// exchange has told the user itself already.
void tell_scope_failure(QWidget* owner, int port, int type, int result, unsigned long told) {
  if (result == 0 || message_box_count() != told) return;
  const std::string text = scope_failure_text(port, type, result);
  if (!text.empty()) show_message_box(owner, MESSAGE_BOX_TITLE, QString::fromStdString(text));
}

// A telescope on a port, or the outside program's type, which needs none.
bool scope_is_set_up(int port, int type) { return type >= 0 && (port != 0 || type == SCOPE_OUTSIDE_PROGRAM); }

// The status note of a command that a mount took without a reply to show:
// the item and the device it went to.
std::string sent_to_scope_note(int n, int port) {
  const std::string item = command_title(n).toStdString();
  const std::string path = platform::serial_port_path(port);
  const std::string device = path.empty() ? "COM" + std::to_string(port) : path;
  return format_text(kSentToScope, "%s %s", item.c_str(), device.c_str()).value_or(item);
}

// What every telescope command starts from: the chart, its telescope's
// port and type, and the count of message boxes shown before it.
struct ScopeCommandContext {
  int h;
  int port;
  int type;
  unsigned long told;
};

void set_up_scope(CZorva7View& view, CommandRun&, const ScopeCommandContext& scope) {
  if (RunScopeXtrolCommand(scope.h, &view)) view.UpdateScopeMenuItems();
}

// Reads the telescope's position and centres the chart on it, or slews the
// telescope to the chart's centre.
void read_or_slew_scope(CZorva7View& view, CommandRun& run, const ScopeCommandContext& scope) {
  const int h = scope.h, port = scope.port, type = scope.type;
  if (!scope_is_set_up(port, type)) {
    tell_scope_failure(&view, port, type, -1, scope.told);
    return;
  }
  BeginWaitCursor();
  double position[2] = {0.0, 0.0};
  int r = 0;
  if (run.n == CMD_SCOPE_READ) {
    // Whatever the type, its own way of giving the position.
    r = DISPATCH.read_scope_position(h, position);
    if (r == 0) {
      DISPATCH.set_chart_centre(h, position, FRAME_EQUATORIAL);
      run.redraw = 1;
    }
  } else {
    DISPATCH.get_chart_centre(h, position, FRAME_EQUATORIAL);
    r = DISPATCH.slew_scope(port, type, position);
    if (r == 0 && port != 0) run.note = sent_to_scope_note(run.n, port);
  }
  SetArrowCursor();
  // An entry of the encoder readings that was cancelled ends the command
  // without a word; a go-to that gives no result (the outside program, the
  // encoder mounts) has nothing to tell.
  const bool nothing_to_tell = r < 0 && (run.n == CMD_SCOPE_SLEW_TO_CENTRE || type == SCOPE_USER_ENCODERS);
  if (!nothing_to_tell) tell_scope_failure(&view, port, type, r, scope.told);
}

// The menu bar's hand-pad item lives as long as the pad.
void toggle_hand_pad(CZorva7View& view, CommandRun&, const ScopeCommandContext& scope) {
  ToggleScopePad(scope.h, &view);
  view.UpdateScopeMenuItems();
}

void close_hand_pad(CZorva7View& view, CommandRun&, const ScopeCommandContext&) {
  DeleteScopePad();
  view.UpdateScopeMenuItems();
}

// Runs until the user stops the stream; a port that does not open is said
// by the stream.
void stream_scope_position(CZorva7View& view, CommandRun&, const ScopeCommandContext& scope) {
  if (scope.port == 0) {
    tell_scope_failure(&view, scope.port, SCOPE_LX200, -1, scope.told);
    return;
  }
  DISPATCH.stream_scope_position(scope.port);
}

// The focuser's commands are LX200 commands on the port.
void move_focuser(CZorva7View& view, CommandRun& run, const ScopeCommandContext& scope) {
  const int port = scope.port;
  if (port == 0) {
    tell_scope_failure(&view, port, SCOPE_LX200, -1, scope.told);
    return;
  }
  int sent = run.n;
  if (run.n <= CMD_FOCUS_FIRST + 2) {
    // A second press of a motion stops it; a third starts it again.
    sent = LastFocusCommand == run.n ? kFocusStop : run.n;
    LastFocusCommand = sent;
  }
  const int r = DISPATCH.send_scope_command(scope.h, focus_command_text(sent));
  if (r == 0) run.note = sent_to_scope_note(sent, port);
  tell_scope_failure(&view, port, SCOPE_LX200, r, scope.told);
}

// The time-out and the telescope's type: from the menu the value is asked
// for, with the one in use.
void set_scope_value(CZorva7View& view, CommandRun& run, const ScopeCommandContext& scope) {
  const bool timeout = run.n == CMD_SCOPE_TIMEOUT;
  std::string typed = run.text;
  if (typed.empty()) {
    const int now = chart_param_int(scope.h, timeout ? PARAM_SCOPE_TIMEOUT : PARAM_SCOPE_TYPE);
    const auto prompt = timeout ? format_text(3076, "%d", now) : format_text(3077, "%d", now);
    if (AskStringWithPrompt(typed, prompt.value_or(timeout ? "Seconds" : "Type"), nullptr) != 0) return;
  }
  // The engine takes a value in range, else gives the text that says what
  // it takes.
  const int r = DISPATCH.execute_action(scope.h, run.n, typed.c_str());
  if (r > 1) run.message = r;
  if (!timeout) view.UpdateScopeMenuItems();
}

// What failed, naming the port's device and setting; nothing more when the
// call has told the user itself.
void set_up_modem_time(CZorva7View& view, CommandRun&, const ScopeCommandContext& scope) {
  const int r = DISPATCH.setup_modem(scope.port);
  const std::string text = modem_result_text(scope.port, r);
  if (!text.empty()) show_message_box(&view, MESSAGE_BOX_TITLE, QString::fromStdString(text));
}

// Asked with the rate in use, which the entry offers.
void set_bus_speed(CZorva7View& view, CommandRun&, const ScopeCommandContext&) {
  std::string typed = std::to_string(SkyCommBaud);
  const std::string prompt =
      format_text(kBaudPrompt, "%d", SkyCommBaud).value_or("SkyComm baud rate (300 to 115200):");
  if (AskStringWithPrompt(typed, prompt, nullptr) != 0) return;
  const std::optional<int> baud = read_baud_rate(typed);
  if (!baud) {
    // The rate in use stays; the user is told the rates there are.
    const std::string shown = typed.substr(0, kShownEntry);
    show_message_box(&view, MESSAGE_BOX_TITLE,
                     QString::fromStdString(format_text(kBadBaudRate, "%s %d", shown.c_str(), SkyCommBaud)
                                                .value_or("That is no baud rate.")));
    return;
  }
  SkyCommBaud = *baud;
  show_message_box(&view, MESSAGE_BOX_TITLE, QString::asprintf("SkyComm baud rate reset to %d", SkyCommBaud));
}

using ScopeHandler = void (*)(CZorva7View& view, CommandRun& run, const ScopeCommandContext& scope);

constexpr CommandHandler<ScopeHandler> kScopeCommands[] = {
    {CMD_SCOPE_SETUP, set_up_scope},
    {CMD_SCOPE_READ, read_or_slew_scope},
    {CMD_SCOPE_SLEW_TO_CENTRE, read_or_slew_scope},
    {CMD_SCOPE_HAND_PAD, toggle_hand_pad},
    {CMD_SCOPE_PAD_POLL, close_hand_pad},
    {CMD_SCOPE_UPLOAD_STAR, stream_scope_position},
    {CMD_FOCUS_FIRST, CMD_FOCUS_LAST, move_focuser},
    {CMD_SCOPE_TIMEOUT, set_scope_value},
    {CMD_SCOPE_TYPE, set_scope_value},
    {CMD_MODEM_TIME, set_up_modem_time},
    {CMD_MODEM_BAUD_RATE, set_bus_speed},
};
static_assert(handlers_of_view_family(kScopeCommands, FAMILY_SCOPE));

}  // namespace

void CZorva7View::ScopeCommand(CommandRun& run) {
  const int h = chart();
  const ScopeCommandContext scope{h, chart_param_int(h, PARAM_SCOPE_PORT), chart_param_int(h, PARAM_SCOPE_TYPE),
                                  message_box_count()};
  if (const ScopeHandler handler = find_command_handler(kScopeCommands, run.n)) {
    handler(*this, run, scope);
  } else {
    debug_log("command %d: not a telescope command\n", run.n);
  }
}
