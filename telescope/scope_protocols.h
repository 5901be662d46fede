// Reading the telescope's position and sending go-to and sync commands to
// the two command-driven mount families: LX200 (its published serial command
// set) and the SkyComm bus controller; and the dispatcher that reads the
// position of whatever scope type a chart is set to.
//
// Positions are (reversed RA, dec) in radians, J2000, as everywhere in the
// chart.  One epoch rule holds for every mount on a port: what it reports
// and what it is sent are in the scope epoch (scope_epoch()), precessed
// from and to J2000 here.  Only the outside telescope program works in
// J2000 unless SCOPE_EPOCH says otherwise; encoder readings are mapped to
// J2000 by the alignment.  Results: 0 success; values above 1 are language texts that the
// caller shows; -1 means no result and nothing to show.
#pragma once

#include <cstdio>

#include <cstdint>

#include "platform/system/clock.h"
#include "engine/text/text_ids.h"
#include "platform/system/serial_port.h"

// The scope types (chart parameter 34).
enum ScopeType : int32_t {
  SCOPE_LX200 = 0,
  SCOPE_SKYCOMM = 1,
  SCOPE_USER_ENCODERS = 2,
  SCOPE_OUTSIDE_PROGRAM = 3,
  SCOPE_MGIII = 4,
  SCOPE_ULTIMA = 5,
  SCOPE_CODED_COMMANDS = 6,
  SCOPE_LX200_1200 = 7,
  SCOPE_BINARY = 8,
};

// The types slew_scope takes.
enum SlewType : int {
  SLEW_LX200_GOTO = 0,
  SLEW_LX200_TARGET_ONLY = -1,
  SLEW_SKYCOMM_GOTO = 1,
  SLEW_SKYCOMM_SYNC = -2,
  SLEW_OUTSIDE_PROGRAM = 3,
  // The go-to of the 16-bit angle mounts and of the coded-command mount,
  // numbered as their scope types.
  SLEW_ULTIMA = 5,
  SLEW_CODED_COMMANDS = 6,
  SLEW_BINARY = 8,
};

// The results that reach the user as language texts.
constexpr int SCOPE_BELOW_HORIZON = 335;
constexpr int SCOPE_BELOW_LIMIT = 360;
constexpr int SCOPE_PORT_NOT_OPENED = 557;
constexpr int SCOPE_NO_REPLY = 562;
constexpr int SCOPE_ODD_REPLY = 799;
// An LX200 that answered '0' to the chart centre sent as its target.
constexpr int SCOPE_REFUSED_CENTRE = TEXT_SCOPE_REFUSED_CENTRE;

constexpr int LX200_1200_BAUD = 1200;
// The bit of chart parameter 38 that makes type 3 read the outside program's
// answer file directly.
constexpr int32_t SCOPE_READS_SLEW_OUT = 0x80;

// 1 while the last LX200 position reply carried seconds; go-to commands are
// then written with seconds.  Kept in the start-up mark file.
extern int32_t& LongPositionFormat;
// The SkyComm controller's baud rate.  Kept in the start-up mark file.
extern int32_t& SkyCommBaud;

// The epoch (Julian years) the telescope's coordinates are in: the setting
// SCOPE_EPOCH, else the epoch of the chart's time; 2000 for anything
// below 1899.
double scope_epoch();

// The telescope position on the port for scope types 0, 1, 3 and 7:
// 0 with the J2000 position, 557, 562 (no reply, or one cut short by
// silence), 799 (an LX200 reply garbled or longer than any reply) or -1 (no port, another type; the position is
// then unchanged).
int get_scope_loc(int port, int type, double position[2]);

// Sends the J2000 position as target (SlewType).  0, 335, 360, 557, 562,
// 799 or -1.  The Ultima go-to shows its own failure messages and then
// gives -1, as the coded and binary go-tos do for a port not opened.
int slew_scope(int port, int type, const double position[2]);

// Aligns an LX200 on the J2000 position: with send_target the position goes
// out as the target first (each part answered '1'), then the sync, answered
// by a line ended with '#'.  0, 557, 562 (silent), 799 (an answer that is
// none of the protocol's), 3146 (the target refused) or -1 (no port).
int align_lx200(int port, const double position[2], bool send_target);

// Sends the text on the port at the LX200 rate; 0 or 557.
int send_scope_string(int port, const char* text);
// Sends the text to the SkyComm controller on the chart's port; 0 or 557.
int send_skycomm_string(const char* text);
// Sends the user objects of the list file (open, standing after its count
// line) to the SkyComm controller on the port.  0 is never returned: the
// language text of the outcome (1041 done, 63 empty list, 557 port, 562 no
// reply).
int upload_user_objects(int port, std::FILE* list);

// Writes three NUL-ended LX200 commands one after the other into buffer
// (at least LX200_GOTO_BUFFER bytes): set RA, set dec, slew.
constexpr int LX200_GOTO_BUFFER = 64;
void format_lx200_goto(const double position[2], char* buffer);

// Reads the dec reply and the RA reply that follows it, each ending with
// '#'.  0 with the position, or -1 when the text is not two whole replies.
int parse_lx200_position(double position[2], const char* reply);

// The SkyComm position reply: 15 characters, the RA in hours from the
// second and the dec in degrees from the ninth.  0 with the position, or -1.
int parse_skycomm_position(double position[2], const char* reply);

// The first line of the outside scope program's answer file: a letter, then
// the RA and the dec in degrees.  0 with the position, or -1.
int parse_slew_out_line(double position[2], const char* line);

// Asks the SkyComm bus for the line: sends 'Q' and keeps the last character
// that comes.  False after the message box when the controller did not
// grant it ("Reply for bus grant: ..." or "Timed out on bus grant").
bool request_skycomm_bus(platform::SerialPort* port, const platform::Deadline& deadline);

// Reads the telescope position of the chart's scope type: 0 with the J2000
// position, or a positive language text or a negative value.
int read_scope_position(int h, double position[2]);
