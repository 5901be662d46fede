/*
 * Lets the user choose the telescope's port and type, asks for the mount type of an encoder
 * telescope, and drives the telescope from a modeless hand pad. The port dialog's answer goes into
 * chart parameters; the pad copies port and type from them when it opens, while send_scope_command
 * reads the port afresh. Encoder telescopes also need a mount type, kept in the header of the
 * alignment file, before a star can be added. The pad records which axes it set moving, so that
 * the ways of closing it can stop the mount first. ScopePadPanel holds the one open pad, and
 * DeleteScopePad clears it.
 */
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

int ScopeXtrolDlgPlace[2] = {-1, -1};

// Trims blanks at both ends and then wants the whole rest to be one number. " 42 " gives 42; "4.5"
// fails because reading stops at the point, before the end; "+5" fails because from_chars takes no
// plus sign; a text that is empty or all blanks gives nothing before a pointer is formed.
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
constexpr int kNoPortRadio = 551;
constexpr int kFirstTypeRadio = 556;
constexpr int kTypeCount = 9;
constexpr int kResolution1 = 471;
constexpr int kResolution2 = 472;
constexpr int kEncLabel = 473;
constexpr int kByLabel = 474;
// The most counts per turn an encoder resolution takes.
// The bit of chart parameter 53 that lets the view's timer move the
// telescope marker.
constexpr int32_t kMarkerTracking = 4;

enum PadControl : int {
  kNorth = 187,
  kEast = 188,
  kWest = 189,
  kSouth = 190,
  kRead = 191,
  kSlew = 192,
  kAlign = 193,
  kStop = 194,
  kFirstRate = 551,
};

void tell(const std::string& text) { ShowMessageBox(TITLE, text.c_str()); }

constexpr int kBadResolution = TEXT_BAD_ENCODER_RESOLUTION;
// The most counts per turn an encoder resolution takes.
constexpr int kMostCounts = 1000000;
// The most of a refused entry that its message repeats.
constexpr size_t kShownEntry = 40;


// A telescope result above 0 is a language text to show.
// texts: 335, 360, 557, 562, 799
void show_result(int result) {
  // Zero and negative results are passed over in silence, since they are no text numbers.
  if (result > 0) tell(language_text(result));
}

// The command is posted, not run here, so a pad handler finishes before the frame acts on it. With
// no main frame the command is dropped.
void post_to_frame(int id) {
  if (QMainWindow* frame = SHELL.main_frame()) post_command(frame, id);
}

// ---------------------------------------------------------------- forms

constexpr DialogControl XTROL_CONTROLS[] = {
    {551, ControlKind::RADIO, 0, 0, 1, 1},       {552, ControlKind::RADIO, 1, 0, 1, 1},
    {553, ControlKind::RADIO, 2, 0, 1, 1},       {554, ControlKind::RADIO, 3, 0, 1, 1},
    {555, ControlKind::RADIO, 4, 0, 1, 1},       {556, ControlKind::RADIO, 0, 1, 3, 2},
    {557, ControlKind::RADIO, 1, 1, 3, 2},       {558, ControlKind::RADIO, 2, 1, 3, 2},
    {559, ControlKind::RADIO, 3, 1, 3, 2},       {560, ControlKind::RADIO, 4, 1, 3, 2},
    {561, ControlKind::RADIO, 5, 1, 3, 2},       {562, ControlKind::RADIO, 6, 1, 3, 2},
    {563, ControlKind::RADIO, 7, 1, 3, 2},       {564, ControlKind::RADIO, 8, 1, 3, 2},
    {kEncLabel, ControlKind::LABEL, 9, 0, 1, 0}, {kResolution1, ControlKind::EDIT, 9, 1, 1, 0},
    {kByLabel, ControlKind::LABEL, 9, 2, 1, 0},  {kResolution2, ControlKind::EDIT, 9, 3, 1, 0},
    {IDOK, ControlKind::OK, 10, 1, 1, 0},        {IDCANCEL, ControlKind::CANCEL, 10, 3, 1, 0},
    {0, ControlKind::LABEL, 0, 0, 0, 0},
};
// The nine scope types' captions, type 0 first.
// texts: 678, 487, 952, 953, 1203, 954, 1201, 1202, 1204, 1348, 1409
constexpr DialogText XTROL_TEXTS[] = {
    {-1, 678},   {556, 952},  {557, 953},  {558, 1203}, {559, 954}, {560, 1201},
    {561, 1202}, {562, 1204}, {563, 1348}, {564, 1409}, {0, 0},
};

constexpr DialogControl PAD_CONTROLS[] = {
    {kNorth, ControlKind::BUTTON, 0, 1, 1, 0}, {kEast, ControlKind::BUTTON, 1, 0, 1, 0},
    {kStop, ControlKind::BUTTON, 1, 1, 1, 0},  {kWest, ControlKind::BUTTON, 1, 2, 1, 0},
    {kSouth, ControlKind::BUTTON, 2, 1, 1, 0}, {551, ControlKind::RADIO, 3, 0, 3, 1},
    {552, ControlKind::RADIO, 4, 0, 3, 1},     {553, ControlKind::RADIO, 5, 0, 3, 1},
    {554, ControlKind::RADIO, 6, 0, 3, 1},     {kRead, ControlKind::BUTTON, 7, 0, 1, 0},
    {kSlew, ControlKind::BUTTON, 7, 1, 1, 0},  {kAlign, ControlKind::BUTTON, 7, 2, 1, 0},
    {IDOK, ControlKind::OK, 8, 1, 1, 0},       {0, ControlKind::LABEL, 0, 0, 0, 0},
};
// texts: 1208, 1209-1212, 88, 87, 1207
constexpr DialogText PAD_TEXTS[] = {
    {-1, 1208}, {551, 1209}, {552, 1210}, {553, 1211}, {554, 1212}, {kRead, 88}, {kSlew, 87}, {kAlign, 1207}, {0, 0},
};

constexpr DialogControl SETUP_CONTROLS[] = {
    {551, ControlKind::RADIO, 0, 0, 2, 1}, {552, ControlKind::RADIO, 1, 0, 2, 1},
    {553, ControlKind::RADIO, 2, 0, 2, 1}, {554, ControlKind::RADIO, 3, 0, 2, 1},
    {IDOK, ControlKind::OK, 4, 0, 1, 0},   {IDCANCEL, ControlKind::CANCEL, 4, 1, 1, 0},
    {0, ControlKind::LABEL, 0, 0, 0, 0},
};
const char* const SETUP_LABELS[4] = {"&Equatorial reading hour angle", "&Alt/Az", "Alt/Az on &platform",
                                     "E&quatorial reading RA"};

// Starts from a default DialogForm, so members not set here keep their own defaults. The tables
// passed in are constants at namespace scope and last as long as the forms built from them.
DialogForm form_of(const DialogControl* controls, const DialogText* texts, const char* caption, int mask) {
  DialogForm form;
  form.controls = controls;
  form.texts = texts;
  form.caption = caption;
  form.ok_cancel_mask = mask;
  return form;
}
const DialogForm XTROL_FORM = form_of(XTROL_CONTROLS, XTROL_TEXTS, nullptr, 3);
const DialogForm PAD_FORM = form_of(PAD_CONTROLS, PAD_TEXTS, nullptr, 1);
const DialogForm SETUP_FORM = form_of(SETUP_CONTROLS, nullptr, "Scope Setup", 0);

}  // namespace

// ---------------------------------------------------------------- port and type

TelescopePortDialog::TelescopePortDialog(QWidget* parent) : FormDialog(XTROL_FORM, parent) {
  use_own_place(ScopeXtrolDlgPlace, false);
  on_init = [this](FormDialog&) {
    const std::string none = language_text(487);
    // Text 487 goes in without its first two characters. The length test gives an empty caption
    // for a shorter text, where substr(2) could throw.
    set_text(kNoPortRadio, none.size() > 2 ? none.substr(2) : std::string());
    for (int k = 1; k <= 4; ++k) set_text(kNoPortRadio + k, "COM&" + std::to_string(k));
    set_text(kEncLabel, "Enc:");
    set_text(kByLabel, "X");
    // The range tests let the initial -1 through without ticking a control outside the two groups.
    if (port >= 0 && port <= 4) set_check(kNoPortRadio + port, true);
    if (type >= 0 && type < kTypeCount) set_check(kFirstTypeRadio + type, true);
    set_text(kResolution1, std::to_string(resolution_1));
    set_text(kResolution2, std::to_string(resolution_2));
    // Comes after the ticks are set, because UpdateTypeButtons reads the type back from the radios
    // and greys them by the port radio.
    UpdateTypeButtons();
  };
  on_change = [this](FormDialog&, int id) {
    // Only the five port radios, 551 to 555, change whether the types are enabled. A click on a
    // type needs no work here, as on_ok reads the ticks itself.
    if (id >= kNoPortRadio && id < kFirstTypeRadio) UpdateTypeButtons();
  };
  on_ok = [this](FormDialog&) {
    port = 0;
    for (int k = 0; k <= 4; ++k) {
      if (check(kNoPortRadio + k)) port = k;
    }
    // Stays -1 when no type is ticked; RunScopeXtrolCommand turns that into type 0 before it
    // stores the answer.
    type = -1;
    for (int k = 0; k < kTypeCount; ++k) {
      if (check(kFirstTypeRadio + k)) type = k;
    }
    // Each resolution a whole number of counts in range, or the dialog stays
    // with the field that does not read.
    int* const resolutions[2] = {&resolution_1, &resolution_2};
    // Port and type, and perhaps the first resolution, are already in the members when a later
    // entry is refused. That does not reach the chart, because RunScopeXtrolCommand copies the
    // members only after IDOK.
    for (int k = 0; k < 2; ++k) {
      const int id = k == 0 ? kResolution1 : kResolution2;
      const std::optional<int> counts = read_whole_number(text(id), 1, kMostCounts);
      if (!counts) {
        // The cut keeps a very long entry from filling the message box. If the text cannot be
        // formatted, a fixed English sentence takes its place.
        const std::string shown = text(id).substr(0, kShownEntry);
        tell(format_text(kBadResolution, "%s %d", shown.c_str(), kMostCounts).value_or("That is no resolution."));
        if (QWidget* field = control(id)) field->setFocus();
        return false;
      }
      *resolutions[k] = *counts;
    }
    return true;
  };
}

// Keeps one type ticked and enables the group only while a port is chosen. A type outside 0 to 8
// counts as 0 first: with type -1 and no tick, the last line ticks radio 556. Member type follows
// the ticked radio, so the choice outlives a switch to no port and back.
void TelescopePortDialog::UpdateTypeButtons() {
  if (type < 0 || type >= kTypeCount) type = 0;
  const bool no_port = check(kNoPortRadio);
  // The type ticked last is the current one; with none ticked, the chart's.
  bool ticked = false;
  for (int k = 0; k < kTypeCount; ++k) {
    if (check(kFirstTypeRadio + k)) {
      type = k;
      ticked = true;
    }
  }
  // Without a port the types are grey, the current one still ticked: the
  // user sees which type a port chosen next will talk.
  for (int k = 0; k < kTypeCount; ++k) {
    if (QWidget* button = control(kFirstTypeRadio + k)) button->setEnabled(!no_port);
  }
  if (!ticked) set_check(kFirstTypeRadio + type, true);
}

int RunScopeXtrolCommand(int h, QWidget* parent) {
  TelescopePortDialog dialog(parent);
  // The topic applies while the dialog runs and is cleared on both outcomes, before the Cancel
  // return.
  HelpTopic = "@ScopeXtrolDlg";
  dialog.type = chart_param_int(h, PARAM_SCOPE_TYPE);
  dialog.port = chart_param_int(h, PARAM_SCOPE_PORT);
  dialog.resolution_1 = chart_param_int(h, PARAM_ENCODER_RESOLUTION_1);
  dialog.resolution_2 = chart_param_int(h, PARAM_ENCODER_RESOLUTION_2);
  const int outcome = dialog.run();
  HelpTopic = nullptr;
  if (outcome != IDOK) return 0;
  if (dialog.type == -1) dialog.type = 0;
  // The four values are stored before the telescope is addressed, so they are kept even when the
  // exchange below fails.
  set_chart_param_int(h, PARAM_SCOPE_TYPE, dialog.type);
  set_chart_param_int(h, PARAM_SCOPE_PORT, dialog.port);
  set_chart_param_int(h, PARAM_ENCODER_RESOLUTION_1, dialog.resolution_1);
  set_chart_param_int(h, PARAM_ENCODER_RESOLUTION_2, dialog.resolution_2);
  int result = 0;
  // Only these two types are addressed right after OK: SCOPE_MGIII is sent the two resolutions,
  // SCOPE_CODED_COMMANDS gets a call without a command text.
  if (dialog.type == SCOPE_MGIII) result = set_encoder_resolution(dialog.port, dialog.resolution_1, dialog.resolution_2);
  if (dialog.type == SCOPE_CODED_COMMANDS) result = send_coded_command(dialog.port, nullptr);
  // A setting that is not empty makes a failed exchange count as success, so the mount question
  // below is still reached.
  if (get_setting("IGNORE_SCOPE_RESOLUTION")[0]) result = 0;
  // The encoder types settle the mount type now instead of at the first alignment star. A Cancel
  // there does not undo the port and type, and the command still returns 1.
  if ((dialog.type == SCOPE_USER_ENCODERS || dialog.type == SCOPE_MGIII) && result == 0) get_encoder_mount_type(h);
  return 1;
}

// ---------------------------------------------------------------- mount set-up

MountSetupDialog::MountSetupDialog(QWidget* parent) : FormDialog(SETUP_FORM, parent) {
  on_init = [this](FormDialog&) {
    for (int k = 0; k < 4; ++k) set_text(551 + k, SETUP_LABELS[k]);
    if (mount_type >= 0 && mount_type < 4) set_check(551 + mount_type, true);
  };
  on_ok = [this](FormDialog&) {
    for (int k = 0; k < 4; ++k) {
      if (check(551 + k)) mount_type = k;
    }
    return true;
  };
}

// An existing file decides without a question, so the user is asked only while there is none.
// After OK the answer is written at once and the next call finds it; after Cancel nothing is
// written and the next call asks again.
int get_encoder_mount_type(int h) {
  // A header that cannot be read gives no mount type.
  if (platform::path_exists(ALIGN_DAT)) return read_align_dat().mount_type;
  debug_log("Asking for scope type\n");
  MountSetupDialog dialog;
  dialog.mount_type = 0;
  if (dialog.run() != IDOK) return -1;
  // The new header takes site and resolutions from the chart as they are now. Command 108 stores
  // its resolutions before it calls here, so the file gets the new ones.
  AlignData data;
  data.site_longitude = chart_param_double(h, PARAM_SITE_LONGITUDE);
  data.site_latitude = chart_param_double(h, PARAM_SITE_LATITUDE);
  data.resolution_1 = chart_param_int(h, PARAM_ENCODER_RESOLUTION_1);
  data.resolution_2 = chart_param_int(h, PARAM_ENCODER_RESOLUTION_2);
  data.mount_type = dialog.mount_type;
  // An answer that could not be saved counts as no mount type, which keeps OnAlign from adding a
  // star without a header.
  if (write_align_dat(data) != 0) return -1;
  debug_log("Type %d written\n", dialog.mount_type);
  return dialog.mount_type;
}

// Takes the port from the chart at each call, so callers need only the chart handle.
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
    const std::string letters = language_text(TEXT_HEMISPHERES);
    // The order north, east, west, south is that of the letters in the text and of the index
    // move() takes. A text with fewer than four letters leaves the remaining buttons blank.
    const int buttons[4] = {kNorth, kEast, kWest, kSouth};
    for (int k = 0; k < 4; ++k) set_text(buttons[k], letters.size() > size_t(k) ? letters.substr(k, 1) : "");
    set_check(kFirstRate + rate, true);
    // A last argument of 1 puts the pad at its remembered place; closed() passes 0 to remember it.
    PlaceDialog(this, kPadPlaceSlot, 1);
  };
  on_button = [this](FormDialog&, int id) {
    switch (id) {
      case kNorth: OnNorth(); break;
      case kEast: OnEast(); break;
      case kWest: OnWest(); break;
      case kSouth: OnSouth(); break;
      case kStop: OnStop(); break;
      case kRead: OnRead(); break;
      case kSlew: OnSlew(); break;
      case kAlign: OnAlign(); break;
      default: break;
    }
  };
  on_ok = [this](FormDialog&) {
    // OK, Esc and the close button all come through closed(), which does its parting work once.
    closed();
    return true;
  };
}

// Starts a motion; which is 0 north, 1 east, 2 west, 3 south and indexes the command tables.
// OnWest with rate 3 on an SCOPE_LX200 telescope sends ":RG#", then ":Mw#", and sets east_west to
// -1. The motion runs on until OnStop.
void HandPadDialog::move(int which) {
  static const char* const kLx200[4] = {":Mn#", ":Me#", ":Mw#", ":Ms#"};
  static const char* const kSkyComm[4] = {"u", "l", "r", "d"};
  static const char* const kRates[4] = {":RS#", ":RM#", ":RC#", ":RG#"};
  for (int k = 0; k < 4; ++k) {
    if (check(kFirstRate + k)) rate = k;
  }
  if (type == SCOPE_LX200) {
    // The rate goes first so that the motion starts at the chosen speed. SCOPE_SKYCOMM has no rate
    // command here and ignores the radios.
    send_scope_command(chart, kRates[rate]);
    send_scope_command(chart, kLx200[which]);
  } else if (type == SCOPE_SKYCOMM) {
    send_skycomm_string(kSkyComm[which]);
  }
  // Each axis has its own flag: north followed by east leaves both set, and OnStop then ends both.
  // The flags are set for every type and whatever the sending gave, so they mean that a motion was
  // asked for, not that one was confirmed.
  if (which == 0 || which == 3) north_south = which == 0 ? 1 : -1;
  else east_west = which == 1 ? 1 : -1;
}

void HandPadDialog::OnNorth() { move(0); }
void HandPadDialog::OnEast() { move(1); }
void HandPadDialog::OnWest() { move(2); }
void HandPadDialog::OnSouth() { move(3); }

void HandPadDialog::OnStop() {
  if (type == SCOPE_LX200) {
    send_scope_command(chart, ":Q#");
    // After the general stop, an axis that was moved gets the stop for both of its directions, so
    // the sign of the flag does not matter.
    if (north_south) {
      send_scope_command(chart, ":Qn#");
      send_scope_command(chart, ":Qs#");
    }
    if (east_west) {
      send_scope_command(chart, ":Qe#");
      send_scope_command(chart, ":Qw#");
    }
  } else if (type == SCOPE_SKYCOMM) {
    // The capital letter matters: a small "u" is the north motion in move().
    send_skycomm_string("U");
  }
  north_south = east_west = 0;
}

void HandPadDialog::say(const std::string& text) const {
  ShowMessageBox(windowTitle().toStdString().c_str(), text.c_str());
}

// Callers take message_box_count() before the exchange and pass it as told. If it was 7 and the
// exchange showed a box of its own, the count is now 8 and no second message appears.
void HandPadDialog::tell_outcome(int result, unsigned long told) const {
  // Nothing more when the exchange has told the user itself.
  if (result == 0 || message_box_count() != told) return;
  const std::string text = scope_failure_text(port, type, result);
  if (!text.empty()) say(text);
}

void HandPadDialog::OnRead() {
  double position[2] = {0, 0};
  const unsigned long told = message_box_count();
  const int result = read_scope_position(chart, position);
  if (result == 0) {
    // The chart moves to where the telescope points only after a good read; a failed one leaves
    // the centre alone and goes to tell_outcome.
    set_chart_centre(chart, position, FRAME_EQUATORIAL);
    post_to_frame(kRedrawCommand);
  } else {
    tell_outcome(result, told);
  }
}

void HandPadDialog::OnSlew() {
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
    // Encoder telescopes report a position but get no slew command here. The button switches the
    // marker's tracking instead, and a second press switches it off again.
    case SCOPE_MGIII: toggle_chart_param_bits(chart, PARAM_ANIM_FLAGS, kMarkerTracking); break;
    // For an outside program the target is written to a file rather than sent over the port.
    case SCOPE_OUTSIDE_PROGRAM: write_slew_dat(chart, centre, 1); break;
    default: break;
  }
}

void HandPadDialog::OnAlign() {
  if (type == SCOPE_USER_ENCODERS || type == SCOPE_MGIII) {
    // The mount type has to be on file before a star is added. On Cancel, or with a header that
    // cannot be read, the encoders are not read at all.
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
    // Counted before the exchange, as tell_outcome needs it.
    const unsigned long told = message_box_count();
    // An empty LX_200_SLEW setting passes true, which asks for a sync alone. For SCOPE_SKYCOMM the
    // sync is a special value in the place of slew_scope's type argument.
    const int result = type == SCOPE_LX200 ? align_lx200(port, centre, get_setting("LX_200_SLEW")[0] == '\0')
                                           : slew_scope(port, SLEW_SKYCOMM_SYNC, centre);
    if (result == 0) {
      say(format_text(TEXT_SCOPE_ALIGNED, "%s", port_device_text(port).c_str()).value_or("Aligned."));
    } else {
      tell_outcome(result, told);
    }
  }
}

void HandPadDialog::StopIfMoving() {
  // A mount left moving when its pad goes would move on with nothing to stop it.
  if (north_south || east_west) OnStop();
}

void HandPadDialog::closed() {
  // Runs ahead of the closed_ test, which costs nothing on a repeat: OnStop has cleared both flags
  // by then.
  StopIfMoving();
  if (closed_) return;
  closed_ = true;
  PlaceDialog(this, kPadPlaceSlot, 0);
  post_to_frame(kPadClosedCommand);
}

void HandPadDialog::reject() {
  closed();
  FormDialog::reject();
}

// Accepts the event itself instead of passing it to the base class, so closing the window does its
// parting work here and not through reject().
void HandPadDialog::closeEvent(QCloseEvent* event) {
  closed();
  event->accept();
}

void ToggleScopePad(int h, QWidget* parent) {
  // Closing by the command repeats the steps of closed() by hand and deletes the pad directly, so
  // no closing command is posted for a pad that is already gone. The mount is stopped while the
  // pad still exists.
  if (ScopePadPanel) {
    if (auto* pad = dynamic_cast<HandPadDialog*>(ScopePadPanel)) pad->StopIfMoving();
    PlaceDialog(ScopePadPanel, kPadPlaceSlot, 0);
    DeleteScopePad();
    return;
  }
  auto* pad = new HandPadDialog(h, parent);
  ScopePadPanel = pad;
  pad->show_modeless();
}

void DeleteScopePad() {
  if (!ScopePadPanel) return;
  // Deletion waits for the event loop, since a handler of the pad may still be running. The
  // pointer is cleared at once, so a second call returns early and the next toggle opens a new
  // pad.
  ScopePadPanel->deleteLater();
  ScopePadPanel = nullptr;
}
