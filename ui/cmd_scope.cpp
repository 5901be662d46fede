// The telescope and modem commands of the view: the port and type, reading
// the telescope and slewing it to the chart centre, the hand pad, the
// position stream, the focuser, the modem time service and the SkyComm bus
// speed.
#include "ui/cmd_scope.h"

#include <QString>

#include <cstdlib>
#include <string>

#include "engine/chartparam.h"
#include "engine/commands.h"
#include "engine/projection.h"
#include "engine/trace.h"
#include "telescope/scope_protocols.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/msgbox.h"
#include "ui/scopedlg.h"
#include "ui/zorva7view.h"

int LastFocusCommand = 0;

namespace {

// The focuser's motions: in, stop, out; then fast and slow.
constexpr const char* kFocusTexts[] = {":F-#", ":FQ#", ":F+#", ":FF#", ":FS#"};
constexpr int kFocusStop = CMD_FOCUS_FIRST + 1;

}  // namespace

const char* focus_command_text(int n) {
  if (n < CMD_FOCUS_FIRST || n > CMD_FOCUS_LAST) return nullptr;
  return kFocusTexts[n - CMD_FOCUS_FIRST];
}

void CZorva7View::ScopeCommand(COMMAND_RUN& run) {
  const int h = chart();
  const int port = DISPATCH.get_param(h, PARAM_SCOPE_PORT);
  const int type = DISPATCH.get_param(h, PARAM_SCOPE_TYPE);
  switch (run.n) {
    case CMD_SCOPE_SETUP:
      if (RunScopeXtrolCommand(h, this)) UpdateScopeMenuItems();
      break;
    case CMD_SCOPE_READ:
    case CMD_SCOPE_SLEW_TO_CENTRE: {
      if (port == 0 || type < 0) break;
      BeginWaitCursor();
      double position[2] = {0.0, 0.0};
      int r = 0;
      if (run.n == CMD_SCOPE_READ) {
        r = DISPATCH.get_scope_loc(port, type, position);
        if (r == 0) {
          DISPATCH.set_chart_centre(h, position, FRAME_EQUATORIAL);
          run.redraw = 1;
        }
      } else {
        DISPATCH.get_chart_centre(h, position, FRAME_EQUATORIAL);
        r = DISPATCH.slew_scope(port, type, position);
      }
      SetArrowCursor();
      if (r > 0) run.message = r;
      break;
    }
    case CMD_SCOPE_HAND_PAD: ToggleScopePad(h, this); break;
    case CMD_SCOPE_PAD_POLL: DeleteScopePad(); break;
    case CMD_SCOPE_UPLOAD_STAR:
      // Runs until the user stops the stream.
      if (port != 0) DISPATCH.stream_scope_position(port);
      break;
    case CMD_FOCUS_FIRST:
    case CMD_FOCUS_FIRST + 1:
    case CMD_FOCUS_FIRST + 2: {
      // A second press of a motion stops it; a third starts it again.
      const int sent = LastFocusCommand == run.n ? kFocusStop : run.n;
      LastFocusCommand = sent;
      DISPATCH.send_scope_command(h, focus_command_text(sent));
      break;
    }
    case CMD_FOCUS_FIRST + 3:
    case CMD_FOCUS_LAST: DISPATCH.send_scope_command(h, focus_command_text(run.n)); break;
    case CMD_MODEM_TIME: {
      const int r = DISPATCH.setup_modem(port);
      show_message_box(this, MESSAGE_BOX_TITLE, QString::asprintf("Modem:  rval %d", r));
      break;
    }
    case CMD_MODEM_BAUD_RATE: {
      std::string typed;
      if (AskStringWithPrompt(typed, "Enter baud rate", nullptr) != 0) break;
      SkyCommBaud = std::atoi(typed.c_str());
      show_message_box(this, MESSAGE_BOX_TITLE, QString::asprintf("SkyComm baud rate reset to %d", SkyCommBaud));
      break;
    }
    default: debug_log("command %d: not a telescope command\n", run.n); break;
  }
}
