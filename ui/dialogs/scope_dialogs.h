// The telescope dialogs: the port-and-type dialog (command 108), the hand
// pad (commands 2132 and 2133) and the mount set-up that an encoder
// telescope asks for before its first alignment star.
#pragma once

#include <optional>
#include <string>

#include "ui/forms/form_dialog.h"

// Port and scope type, and the two encoder resolutions.
class TelescopePortDialog final : public FormDialog {
 public:
  explicit TelescopePortDialog(QWidget* parent = nullptr);

  int port = -1;  // 0 none, 1..4 COM1..COM4
  int type = -1;  // scope type 0..8
  int resolution_1 = 0;
  int resolution_2 = 0;

  // With no port chosen the types are off, else on; the current type (the
  // one ticked last, else the chart's) is ticked either way.
  void UpdateTypeButtons();
};

// Where the port-and-type dialog opened first in this run (-1: not yet).
extern int scope_xtrol_dlg_place[2];

// The modeless hand pad.  Its chart, port and scope type are copies taken
// when it opens.
class HandPadDialog final : public FormDialog {
 public:
  HandPadDialog(int h, QWidget* parent = nullptr);

  int chart;
  int port;
  int type;
  int east_west = 0;    // +1 east, -1 west, 0 none
  int north_south = 0;  // +1 north, -1 south, 0 none
  int rate = 3;         // 0 slew .. 3 guide

  void OnNorth();
  void OnEast();
  void OnWest();
  void OnSouth();
  void OnStop();
  void OnRead();
  void OnSlew();
  void OnAlign();
  // Stops the mount when a direction button left it moving.
  void StopIfMoving();

  // Esc ends the pad the way OK and the window's close button do.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void move(int which);
  // A message titled by the pad.
  void say(const std::string& text) const;
  // What the user is told of a telescope exchange that gave result, unless
  // the exchange told them itself (the messages shown were told).
  void tell_outcome(int result, unsigned long told) const;
  // Stops the mount, keeps the pad's place and tells the view that the pad
  // is gone; once, however many ways it closes.
  void closed();
  bool closed_ = false;
};

// The mount type of an encoder telescope (radio group 551).
class MountSetupDialog final : public FormDialog {
 public:
  explicit MountSetupDialog(QWidget* parent = nullptr);
  int mount_type = -1;
};

// Command 108: runs the port-and-type dialog and keeps its answer.
// 1 after OK, 0 after Cancel.
int RunScopeXtrolCommand(int h, QWidget* parent);
// Command 2132: opens the hand pad, or closes the open one.
void ToggleScopePad(int h, QWidget* parent);
// Command 2133 (posted by the pad when it closes): deletes it.
void DeleteScopePad();

// The mount type of an encoder telescope: the sixth value of the header of
// "align.dat"; without the file the user is asked (MountSetupDialog) and a new
// "align.dat" without stars is written.  0..3, or -1 after Cancel or for a
// header that cannot be read.
int get_encoder_mount_type(int h);

// Sends one LX200 command on the chart's telescope port.  0, or 557 when the
// port could not be opened.
int send_scope_command(int h, const char* text);

// The whole number typed (blanks around it allowed) when it lies in
// [low, high]; nothing for any other text.
std::optional<int> read_whole_number(const std::string& typed, int low, int high);
