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
#include "ui/view/chart_view.h"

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

}  // namespace

void CZorva7View::ScopeCommand(COMMAND_RUN& run) {
  const int h = chart();
  const int port = chart_param_int(h, PARAM_SCOPE_PORT);
  const int type = chart_param_int(h, PARAM_SCOPE_TYPE);
  const unsigned long told = message_box_count();
  switch (run.n) {
    case CMD_SCOPE_SETUP:
      if (RunScopeXtrolCommand(h, this)) UpdateScopeMenuItems();
      break;
    case CMD_SCOPE_READ:
    case CMD_SCOPE_SLEW_TO_CENTRE: {
      if (!scope_is_set_up(port, type)) {
        tell_scope_failure(this, port, type, -1, told);
        break;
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
      // without a word; a go-to that gives no result (the outside program,
      // the encoder mounts) has nothing to tell.
      const bool nothing_to_tell =
          r < 0 && (run.n == CMD_SCOPE_SLEW_TO_CENTRE || type == SCOPE_USER_ENCODERS);
      if (!nothing_to_tell) tell_scope_failure(this, port, type, r, told);
      break;
    }
    // The menu bar's hand-pad item lives as long as the pad.
    case CMD_SCOPE_HAND_PAD:
      ToggleScopePad(h, this);
      UpdateScopeMenuItems();
      break;
    case CMD_SCOPE_PAD_POLL:
      DeleteScopePad();
      UpdateScopeMenuItems();
      break;
    case CMD_SCOPE_UPLOAD_STAR:
      // Runs until the user stops the stream; a port that does not open is
      // said by the stream.
      if (port == 0) {
        tell_scope_failure(this, port, SCOPE_LX200, -1, told);
        break;
      }
      DISPATCH.stream_scope_position(port);
      break;
    case CMD_FOCUS_FIRST:
    case CMD_FOCUS_FIRST + 1:
    case CMD_FOCUS_FIRST + 2:
    case CMD_FOCUS_FIRST + 3:
    case CMD_FOCUS_LAST: {
      // The focuser's commands are LX200 commands on the port.
      if (port == 0) {
        tell_scope_failure(this, port, SCOPE_LX200, -1, told);
        break;
      }
      int sent = run.n;
      if (run.n <= CMD_FOCUS_FIRST + 2) {
        // A second press of a motion stops it; a third starts it again.
        sent = LastFocusCommand == run.n ? kFocusStop : run.n;
        LastFocusCommand = sent;
      }
      const int r = DISPATCH.send_scope_command(h, focus_command_text(sent));
      if (r == 0) run.note = sent_to_scope_note(sent, port);
      tell_scope_failure(this, port, SCOPE_LX200, r, told);
      break;
    }
    case CMD_SCOPE_TIMEOUT:
    case CMD_SCOPE_TYPE: {
      // From the menu the value is asked for, with the one in use.
      const bool timeout = run.n == CMD_SCOPE_TIMEOUT;
      std::string typed = run.text;
      if (typed.empty()) {
        const int now = chart_param_int(h, timeout ? PARAM_SCOPE_TIMEOUT : PARAM_SCOPE_TYPE);
        const auto prompt = timeout ? format_text(3076, "%d", now) : format_text(3077, "%d", now);
        if (AskStringWithPrompt(typed, prompt.value_or(timeout ? "Seconds" : "Type"), nullptr) != 0) break;
      }
      // The engine takes a value in range, else gives the text that says
      // what it takes.
      const int r = DISPATCH.execute_action(h, run.n, typed.c_str());
      if (r > 1) run.message = r;
      if (!timeout) UpdateScopeMenuItems();
      break;
    }
    case CMD_MODEM_TIME: {
      const int r = DISPATCH.setup_modem(port);
      // What failed, naming the port's device and setting; nothing more when
      // the call has told the user itself.
      const std::string text = modem_result_text(port, r);
      if (!text.empty()) show_message_box(this, MESSAGE_BOX_TITLE, QString::fromStdString(text));
      break;
    }
    case CMD_MODEM_BAUD_RATE: {
      // Asked with the rate in use, which the entry offers.
      std::string typed = std::to_string(SkyCommBaud);
      const std::string prompt =
          format_text(kBaudPrompt, "%d", SkyCommBaud).value_or("SkyComm baud rate (300 to 115200):");
      if (AskStringWithPrompt(typed, prompt, nullptr) != 0) break;
      const std::optional<int> baud = read_baud_rate(typed);
      if (!baud) {
        // The rate in use stays; the user is told the rates there are.
        const std::string shown = typed.substr(0, kShownEntry);
        show_message_box(this, MESSAGE_BOX_TITLE,
                         QString::fromStdString(format_text(kBadBaudRate, "%s %d", shown.c_str(), SkyCommBaud)
                                                    .value_or("That is no baud rate.")));
        break;
      }
      SkyCommBaud = *baud;
      show_message_box(this, MESSAGE_BOX_TITLE, QString::asprintf("SkyComm baud rate reset to %d", SkyCommBaud));
      break;
    }
    default: debug_log("command %d: not a telescope command\n", run.n); break;
  }
}
