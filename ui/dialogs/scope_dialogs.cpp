#include "ui/dialogs/scope_dialogs.h"

#include <QCloseEvent>
#include <QMainWindow>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/settings.h"
#include "engine/runtime/trace.h"
#include "engine/services/ui_services.h"
#include "engine/sky/projection.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "platform/files/paths.h"
#include "telescope/aligner.h"
#include "telescope/encoders.h"
#include "telescope/scope_protocols.h"
#include "telescope/serial_exchange.h"
#include "ui/window/dispatch_services.h"
#include "ui/window/posted_commands.h"
#include "ui/forms/checked_number.h"
#include "ui/window/shell_services.h"

int telescope_port_dialog_place[2] = {-1, -1};

std::optional<int> read_whole_number(const std::string& typed, int low, int high) {
  const size_t first = typed.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const char* begin = typed.data() + first;
  const char* end = typed.data() + typed.find_last_not_of(' ') + 1;
  int value = 0;
  // Digits only, a minus sign at most: no fraction, nothing after; a number
  // too large for an int does not read rather than wrapping.
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end || value < low || value > high) return std::nullopt;
  return value;
}

namespace {

constexpr const char* TITLE = "ZORVA";
constexpr int kRedrawCommand = ID_REDRAW_REQUEST;
constexpr int kPadClosedCommand = CMD_SCOPE_PAD_POLL;
constexpr int kPadPlaceSlot = 0;
constexpr int kTypeCount = 9;
// The most counts per turn an encoder resolution takes.
// The bit of chart parameter 53 that lets the view's timer move the
// telescope marker.
constexpr int32_t kMarkerTracking = 4;

using P = TelescopePortDialog;
using H = HandPadDialog;
using M = MountSetupDialog;

void tell(const std::string& text) { ShowMessageBox(TITLE, text.c_str()); }

// The most counts per turn an encoder resolution takes.
constexpr int kMostCounts = 1000000;
// The most of a refused entry that its message repeats.
constexpr size_t kShownEntry = 40;


// A telescope result above 0 is a language text to show.
// texts: 335, 360, 557, 562, 799
void show_result(int result) {
  if (result > 0) tell(language_text(result));
}

void post_to_frame(int id) {
  if (QMainWindow* frame = shell_services.main_frame()) post_command(frame, id);
}

// ---------------------------------------------------------------- forms

constexpr DialogControl TELESCOPE_PORT_CONTROLS[] = {
    {P::NO_PORT_RADIO, ControlKind::RADIO, 0, 0, 1, 1},
    {P::COM1_RADIO, ControlKind::RADIO, 1, 0, 1, 1},
    {P::COM2_RADIO, ControlKind::RADIO, 2, 0, 1, 1},
    {P::COM3_RADIO, ControlKind::RADIO, 3, 0, 1, 1},
    {P::COM4_RADIO, ControlKind::RADIO, 4, 0, 1, 1},
    {P::LX200_RADIO, ControlKind::RADIO, 0, 1, 3, 2},
    {P::SKYCOMM_RADIO, ControlKind::RADIO, 1, 1, 3, 2},
    {P::HAND_READ_ENCODERS_RADIO, ControlKind::RADIO, 2, 1, 3, 2},
    {P::OUTSIDE_PROGRAM_RADIO, ControlKind::RADIO, 3, 1, 3, 2},
    {P::MGIII_RADIO, ControlKind::RADIO, 4, 1, 3, 2},
    {P::ULTIMA_RADIO, ControlKind::RADIO, 5, 1, 3, 2},
    {P::CODED_COMMANDS_RADIO, ControlKind::RADIO, 6, 1, 3, 2},
    {P::LX200_1200_BAUD_RADIO, ControlKind::RADIO, 7, 1, 3, 2},
    {P::BINARY_PROTOCOL_RADIO, ControlKind::RADIO, 8, 1, 3, 2},
    {P::ENCODER_RESOLUTION_LABEL, ControlKind::LABEL, 9, 0, 1, 0},
    {P::RESOLUTION_1_EDIT, ControlKind::EDIT, 9, 1, 1, 0},
    {P::RESOLUTION_TIMES_LABEL, ControlKind::LABEL, 9, 2, 1, 0},
    {P::RESOLUTION_2_EDIT, ControlKind::EDIT, 9, 3, 1, 0},
    {IDOK, ControlKind::OK, 10, 1, 1, 0},
    {IDCANCEL, ControlKind::CANCEL, 10, 3, 1, 0},
    {0, ControlKind::LABEL, 0, 0, 0, 0},
};
// The nine scope types' captions, type 0 first.
constexpr DialogText TELESCOPE_PORT_TEXTS[] = {
    {-1, TEXT_TELESCOPE_PORT_TITLE},
    {P::LX200_RADIO, TEXT_LX200_TYPE},
    {P::SKYCOMM_RADIO, TEXT_SKYCOMM_TYPE},
    {P::HAND_READ_ENCODERS_RADIO, TEXT_HAND_READ_ENCODERS_TYPE},
    {P::OUTSIDE_PROGRAM_RADIO, TEXT_OUTSIDE_SCOPE_PROGRAM_TYPE},
    {P::MGIII_RADIO, TEXT_MGIII_ENCODER_BOX_TYPE},
    {P::ULTIMA_RADIO, TEXT_ULTIMA_TYPE},
    {P::CODED_COMMANDS_RADIO, TEXT_CODED_COMMAND_MOUNT_TYPE},
    {P::LX200_1200_BAUD_RADIO, TEXT_LX200_1200_BAUD_TYPE},
    {P::BINARY_PROTOCOL_RADIO, TEXT_BINARY_16_BIT_PROTOCOL_TYPE},
    {0, 0},
};

constexpr DialogControl PAD_CONTROLS[] = {
    {H::NORTH_BUTTON, ControlKind::BUTTON, 0, 1, 1, 0},
    {H::EAST_BUTTON, ControlKind::BUTTON, 1, 0, 1, 0},
    {H::STOP_BUTTON, ControlKind::BUTTON, 1, 1, 1, 0},
    {H::WEST_BUTTON, ControlKind::BUTTON, 1, 2, 1, 0},
    {H::SOUTH_BUTTON, ControlKind::BUTTON, 2, 1, 1, 0},
    {H::SLEW_RATE_RADIO, ControlKind::RADIO, 3, 0, 3, 1},
    {H::MOVE_RATE_RADIO, ControlKind::RADIO, 4, 0, 3, 1},
    {H::CENTRE_RATE_RADIO, ControlKind::RADIO, 5, 0, 3, 1},
    {H::GUIDE_RATE_RADIO, ControlKind::RADIO, 6, 0, 3, 1},
    {H::READ_BUTTON, ControlKind::BUTTON, 7, 0, 1, 0},
    {H::SLEW_BUTTON, ControlKind::BUTTON, 7, 1, 1, 0},
    {H::ALIGN_BUTTON, ControlKind::BUTTON, 7, 2, 1, 0},
    {IDOK, ControlKind::OK, 8, 1, 1, 0},
    {0, ControlKind::LABEL, 0, 0, 0, 0},
};
constexpr DialogText PAD_TEXTS[] = {
    {-1, TEXT_HAND_PAD_BUTTON},
    {H::SLEW_RATE_RADIO, TEXT_SLEW_RATE},
    {H::MOVE_RATE_RADIO, TEXT_MOVE_RATE},
    {H::CENTRE_RATE_RADIO, TEXT_CENTRE_RATE},
    {H::GUIDE_RATE_RADIO, TEXT_GUIDE_RATE},
    {H::READ_BUTTON, TEXT_READ_BUTTON},
    {H::SLEW_BUTTON, TEXT_SLEW_BUTTON},
    {H::ALIGN_BUTTON, TEXT_ALIGN_BUTTON},
    {0, 0},
};

constexpr DialogControl SETUP_CONTROLS[] = {
    {M::EQUATORIAL_HOUR_ANGLE_RADIO, ControlKind::RADIO, 0, 0, 2, 1},
    {M::ALT_AZ_RADIO, ControlKind::RADIO, 1, 0, 2, 1},
    {M::ALT_AZ_PLATFORM_RADIO, ControlKind::RADIO, 2, 0, 2, 1},
    {M::EQUATORIAL_RA_RADIO, ControlKind::RADIO, 3, 0, 2, 1},
    {IDOK, ControlKind::OK, 4, 0, 1, 0},
    {IDCANCEL, ControlKind::CANCEL, 4, 1, 1, 0},
    {0, ControlKind::LABEL, 0, 0, 0, 0},
};
const char* const SETUP_LABELS[4] = {"&Equatorial reading hour angle", "&Alt/Az", "Alt/Az on &platform",
                                     "E&quatorial reading RA"};

DialogForm form_of(const DialogControl* controls, const DialogText* texts, const char* caption, int mask) {
  DialogForm form;
  form.controls = controls;
  form.texts = texts;
  form.caption = caption;
  form.ok_cancel_mask = mask;
  return form;
}
const DialogForm TELESCOPE_PORT_FORM = form_of(TELESCOPE_PORT_CONTROLS, TELESCOPE_PORT_TEXTS, nullptr, 3);
const DialogForm PAD_FORM = form_of(PAD_CONTROLS, PAD_TEXTS, nullptr, 1);
const DialogForm SETUP_FORM = form_of(SETUP_CONTROLS, nullptr, "Scope Setup", 0);

}  // namespace

// ---------------------------------------------------------------- port and type

TelescopePortDialog::TelescopePortDialog(QWidget* parent) : FormDialog(TELESCOPE_PORT_FORM, parent) {
  use_own_place(telescope_port_dialog_place, false);
  on_init = [this](FormDialog&) {
    const std::string none = language_text(TEXT_NO_PORT_SELECTED);
    set_text(NO_PORT_RADIO, none.size() > 2 ? none.substr(2) : std::string());
    for (int k = 1; k <= 4; ++k) set_text(NO_PORT_RADIO + k, "COM&" + std::to_string(k));
    set_text(ENCODER_RESOLUTION_LABEL, "Enc:");
    set_text(RESOLUTION_TIMES_LABEL, "X");
    if (port >= 0 && port <= 4) set_check(NO_PORT_RADIO + port, true);
    if (type >= 0 && type < kTypeCount) set_check(LX200_RADIO + type, true);
    set_text(RESOLUTION_1_EDIT, std::to_string(resolution_1));
    set_text(RESOLUTION_2_EDIT, std::to_string(resolution_2));
    update_type_buttons();
  };
  on_change = [this](FormDialog&, int id) {
    if (id >= NO_PORT_RADIO && id < LX200_RADIO) update_type_buttons();
  };
  on_ok = [this](FormDialog&) {
    port = 0;
    for (int k = 0; k <= 4; ++k) {
      if (check(NO_PORT_RADIO + k)) port = k;
    }
    type = -1;
    for (int k = 0; k < kTypeCount; ++k) {
      if (check(LX200_RADIO + k)) type = k;
    }
    // Each resolution a whole number of counts in range, or the dialog stays
    // with the field that does not read.
    int* const resolutions[2] = {&resolution_1, &resolution_2};
    for (int k = 0; k < 2; ++k) {
      const int id = k == 0 ? RESOLUTION_1_EDIT : RESOLUTION_2_EDIT;
      const std::optional<int> counts = read_whole_number(text(id), 1, kMostCounts);
      if (!counts) {
        const std::string shown = text(id).substr(0, kShownEntry);
        tell(format_text(TEXT_BAD_ENCODER_RESOLUTION, "%s %d", shown.c_str(), kMostCounts)
                 .value_or("That is no resolution."));
        if (QWidget* field = control(id)) field->setFocus();
        return false;
      }
      *resolutions[k] = *counts;
    }
    return true;
  };
}

void TelescopePortDialog::update_type_buttons() {
  if (type < 0 || type >= kTypeCount) type = 0;
  const bool no_port = check(NO_PORT_RADIO);
  // The type ticked last is the current one; with none ticked, the chart's.
  bool ticked = false;
  for (int k = 0; k < kTypeCount; ++k) {
    if (check(LX200_RADIO + k)) {
      type = k;
      ticked = true;
    }
  }
  // Without a port the types are grey, the current one still ticked: the
  // user sees which type a port chosen next will talk.
  for (int k = 0; k < kTypeCount; ++k) {
    if (QWidget* button = control(LX200_RADIO + k)) button->setEnabled(!no_port);
  }
  if (!ticked) set_check(LX200_RADIO + type, true);
}

int run_telescope_port_command(int h, QWidget* parent) {
  TelescopePortDialog dialog(parent);
  help_topic = "@ScopeXtrolDlg";
  dialog.type = chart_param_int(h, PARAM_SCOPE_TYPE);
  dialog.port = chart_param_int(h, PARAM_SCOPE_PORT);
  dialog.resolution_1 = chart_param_int(h, PARAM_ENCODER_RESOLUTION_1);
  dialog.resolution_2 = chart_param_int(h, PARAM_ENCODER_RESOLUTION_2);
  const int outcome = dialog.run();
  help_topic = nullptr;
  if (outcome != IDOK) return 0;
  if (dialog.type == -1) dialog.type = 0;
  set_chart_param_int(h, PARAM_SCOPE_TYPE, dialog.type);
  set_chart_param_int(h, PARAM_SCOPE_PORT, dialog.port);
  set_chart_param_int(h, PARAM_ENCODER_RESOLUTION_1, dialog.resolution_1);
  set_chart_param_int(h, PARAM_ENCODER_RESOLUTION_2, dialog.resolution_2);
  int result = 0;
  if (dialog.type == SCOPE_MGIII) result = set_encoder_resolution(dialog.port, dialog.resolution_1, dialog.resolution_2);
  if (dialog.type == SCOPE_CODED_COMMANDS) result = send_coded_command(dialog.port, nullptr);
  if (get_setting("IGNORE_SCOPE_RESOLUTION")[0]) result = 0;
  if ((dialog.type == SCOPE_USER_ENCODERS || dialog.type == SCOPE_MGIII) && result == 0) get_encoder_mount_type(h);
  return 1;
}

// ---------------------------------------------------------------- mount set-up

MountSetupDialog::MountSetupDialog(QWidget* parent) : FormDialog(SETUP_FORM, parent) {
  on_init = [this](FormDialog&) {
    for (int k = 0; k < 4; ++k) set_text(EQUATORIAL_HOUR_ANGLE_RADIO + k, SETUP_LABELS[k]);
    if (mount_type >= 0 && mount_type < 4) set_check(EQUATORIAL_HOUR_ANGLE_RADIO + mount_type, true);
  };
  on_ok = [this](FormDialog&) {
    for (int k = 0; k < 4; ++k) {
      if (check(EQUATORIAL_HOUR_ANGLE_RADIO + k)) mount_type = k;
    }
    return true;
  };
}

int get_encoder_mount_type(int h) {
  // A header that cannot be read gives no mount type.
  if (platform::path_exists(ALIGN_DAT)) return read_align_dat().mount_type;
  debug_log("Asking for scope type\n");
  MountSetupDialog dialog;
  dialog.mount_type = 0;
  if (dialog.run() != IDOK) return -1;
  AlignData data;
  data.site_longitude = chart_param_double(h, PARAM_SITE_LONGITUDE);
  data.site_latitude = chart_param_double(h, PARAM_SITE_LATITUDE);
  data.resolution_1 = chart_param_int(h, PARAM_ENCODER_RESOLUTION_1);
  data.resolution_2 = chart_param_int(h, PARAM_ENCODER_RESOLUTION_2);
  data.mount_type = dialog.mount_type;
  if (write_align_dat(data) != 0) return -1;
  debug_log("Type %d written\n", dialog.mount_type);
  return dialog.mount_type;
}

int send_scope_command(int h, const char* text) {
  return send_scope_string(chart_param_int(h, PARAM_SCOPE_PORT), text);
}

// ---------------------------------------------------------------- hand pad

HandPadDialog::HandPadDialog(int h, QWidget* parent)
    : FormDialog(PAD_FORM, parent),
      chart(h),
      port(chart_param_int(h, PARAM_SCOPE_PORT)),
      type(chart_param_int(h, PARAM_SCOPE_TYPE)) {
  on_init = [this](FormDialog&) {
    // One letter each from the four of the compass text, north first.
    const std::string letters = language_text(TEXT_COMPASS_LETTERS);
    const int buttons[4] = {NORTH_BUTTON, EAST_BUTTON, WEST_BUTTON, SOUTH_BUTTON};
    for (int k = 0; k < 4; ++k) set_text(buttons[k], letters.size() > size_t(k) ? letters.substr(k, 1) : "");
    set_check(SLEW_RATE_RADIO + rate, true);
    place_dialog(this, kPadPlaceSlot, 1);
  };
  on_button = [this](FormDialog&, int id) {
    switch (id) {
      case NORTH_BUTTON: on_north(); break;
      case EAST_BUTTON: on_east(); break;
      case WEST_BUTTON: on_west(); break;
      case SOUTH_BUTTON: on_south(); break;
      case STOP_BUTTON: on_stop(); break;
      case READ_BUTTON: on_read(); break;
      case SLEW_BUTTON: on_slew(); break;
      case ALIGN_BUTTON: on_align(); break;
      default: break;
    }
  };
  on_ok = [this](FormDialog&) {
    closed();
    return true;
  };
}

void HandPadDialog::move(int which) {
  static const char* const kLx200[4] = {":Mn#", ":Me#", ":Mw#", ":Ms#"};
  static const char* const kSkyComm[4] = {"u", "l", "r", "d"};
  static const char* const kRates[4] = {":RS#", ":RM#", ":RC#", ":RG#"};
  for (int k = 0; k < 4; ++k) {
    if (check(SLEW_RATE_RADIO + k)) rate = k;
  }
  if (type == SCOPE_LX200) {
    send_scope_command(chart, kRates[rate]);
    send_scope_command(chart, kLx200[which]);
  } else if (type == SCOPE_SKYCOMM) {
    send_skycomm_string(kSkyComm[which]);
  }
  if (which == 0 || which == 3) north_south = which == 0 ? 1 : -1;
  else east_west = which == 1 ? 1 : -1;
}

void HandPadDialog::on_north() { move(0); }
void HandPadDialog::on_east() { move(1); }
void HandPadDialog::on_west() { move(2); }
void HandPadDialog::on_south() { move(3); }

void HandPadDialog::on_stop() {
  if (type == SCOPE_LX200) {
    send_scope_command(chart, ":Q#");
    if (north_south) {
      send_scope_command(chart, ":Qn#");
      send_scope_command(chart, ":Qs#");
    }
    if (east_west) {
      send_scope_command(chart, ":Qe#");
      send_scope_command(chart, ":Qw#");
    }
  } else if (type == SCOPE_SKYCOMM) {
    send_skycomm_string("U");
  }
  north_south = east_west = 0;
}

void HandPadDialog::say(const std::string& text) const {
  ShowMessageBox(windowTitle().toStdString().c_str(), text.c_str());
}

void HandPadDialog::tell_outcome(int result, unsigned long told) const {
  // Nothing more when the exchange has told the user itself.
  if (result == 0 || message_box_count() != told) return;
  const std::string text = scope_failure_text(port, type, result);
  if (!text.empty()) say(text);
}

void HandPadDialog::on_read() {
  double position[2] = {0, 0};
  const unsigned long told = message_box_count();
  const int result = read_scope_position(chart, position);
  if (result == 0) {
    set_chart_centre(chart, position, FRAME_EQUATORIAL);
    post_to_frame(kRedrawCommand);
  } else {
    tell_outcome(result, told);
  }
}

void HandPadDialog::on_slew() {
  double centre[2] = {0, 0};
  get_chart_centre(chart, centre, FRAME_EQUATORIAL);
  switch (type) {
    // slew_scope sends the target in the scope's epoch.
    case SCOPE_LX200:
    case SCOPE_SKYCOMM:
    case SCOPE_CODED_COMMANDS:
    case SCOPE_ULTIMA:
    case SCOPE_BINARY: {
      const unsigned long told = message_box_count();
      tell_outcome(slew_scope(port, type, centre), told);
      break;
    }
    case SCOPE_USER_ENCODERS:
    case SCOPE_MGIII: toggle_chart_param_bits(chart, PARAM_ANIMATION_FLAGS, kMarkerTracking); break;
    case SCOPE_OUTSIDE_PROGRAM: write_slew_dat(chart, centre, 1); break;
    default: break;
  }
}

void HandPadDialog::on_align() {
  if (type == SCOPE_USER_ENCODERS || type == SCOPE_MGIII) {
    if (get_encoder_mount_type(chart) == -1) return;
    int encoders[2] = {0, 0};
    int result = read_encoders(chart, encoders);
    if (result == 0) {
      result = add_alignment_star(chart, encoders[0], encoders[1]);
      if (result == 0) tell(language_text(TEXT_ALIGNMENT_STAR_ADDED));
    } else {
      show_result(result);
    }
    if (result != 0) debug_log("ERROR!  Didn't get data: %d\n", result);
  } else if (type == SCOPE_LX200 || type == SCOPE_SKYCOMM) {
    // The mount is told that it points at the chart centre (an LX200 set
    // to slew by itself only syncs); each answer is read, and the user hears
    // whether it took the centre.
    double centre[2] = {0, 0};
    get_chart_centre(chart, centre, FRAME_EQUATORIAL);
    const unsigned long told = message_box_count();
    const int result = type == SCOPE_LX200 ? align_lx200(port, centre, get_setting("LX_200_SLEW")[0] == '\0')
                                           : slew_scope(port, SLEW_SKYCOMM_SYNC, centre);
    if (result == 0) {
      say(format_text(TEXT_SCOPE_ALIGNED, "%s", port_device_text(port).c_str()).value_or("Aligned."));
    } else {
      tell_outcome(result, told);
    }
  }
}

void HandPadDialog::stop_if_moving() {
  // A mount left moving when its pad goes would move on with nothing to stop it.
  if (north_south || east_west) on_stop();
}

void HandPadDialog::closed() {
  stop_if_moving();
  if (closed_) return;
  closed_ = true;
  place_dialog(this, kPadPlaceSlot, 0);
  post_to_frame(kPadClosedCommand);
}

void HandPadDialog::reject() {
  closed();
  FormDialog::reject();
}

void HandPadDialog::closeEvent(QCloseEvent* event) {
  closed();
  event->accept();
}

void toggle_scope_pad(int h, QWidget* parent) {
  if (scope_pad_panel) {
    if (auto* pad = dynamic_cast<HandPadDialog*>(scope_pad_panel)) pad->stop_if_moving();
    place_dialog(scope_pad_panel, kPadPlaceSlot, 0);
    delete_scope_pad();
    return;
  }
  auto* pad = new HandPadDialog(h, parent);
  scope_pad_panel = pad;
  pad->show_modeless();
}

void delete_scope_pad() {
  if (!scope_pad_panel) return;
  scope_pad_panel->deleteLater();
  scope_pad_panel = nullptr;
}
