// The encoder boxes and the mounts that answer in binary or hexadecimal
// angles: encoders typed in by the user (type 2), the MGIII encoder box
// (type 4), the Ultima controller (type 5), the send-only mount of coded
// go-to commands (type 6) and the binary 16-bit protocol (type 8).
//
// These exchanges show their own message boxes (titled "ZORVA"); callers do
// not show the text of a result again.
#pragma once

#include <cstddef>
#include <cstdint>

// Added to every MGIII reading when either is not 0, which is then folded
// into one turn around 0.  0 at start; set_encoder_resolution sets them
// from the park position.
extern int encoder_zero_offsets[2];

// The MGIII box's answer: a sign and five digits, a tab or a blank, a sign
// and five digits.
constexpr int MGIII_ANSWER_LENGTH = 13;
// The bytes of the stand-in answer file (setting SCOPE_DATA_FILE).
constexpr int MGIII_FILE_ANSWER_LENGTH = 14;
// The MGIII reader's failures besides 557 and 562.
constexpr int MGIII_TIMED_OUT = -1;
constexpr int MGIII_BAD_SIGN = -2;
constexpr int MGIII_BAD_SEPARATOR = -3;
constexpr int MGIII_BAD_DIGIT = -4;
// A zero offset fold asked for with a resolution of 0 or less.
constexpr int MGIII_BAD_RESOLUTION = -5;

// The two encoder readings of the chart's scope type: typed in by the user
// as "n,n" (type 2; Cancel or anything else -1) or read from the MGIII box
// on the chart's port (type 4).  0, or -1 / a reader's code.
int read_encoders(int h, int encoders[2]);

// Reads the MGIII box (or the stand-in answer file): 0 with the two values
// (zero offsets applied), MGIII_* failures, 557 or 562.
int get_mgiii_loc(int port, int encoders[2]);

// Checks the first n characters of an MGIII answer by the box's rules: 0
// when n is MGIII_ANSWER_LENGTH and all hold (values in encoders), else the
// failure of the first character that breaks them, or MGIII_TIMED_OUT when
// the answer is merely short.
int parse_mgiii_answer(const char* answer, int n, int encoders[2]);

// The fold of a reading with its zero offset into one turn around 0:
// (value + offset) mod resolution, then within -resolution/2..resolution/2.
// False for a resolution of 0 or less.
bool fold_encoder_value(int value, int offset, int resolution, int* folded);

// Sends the two resolutions (counts per turn) to the MGIII box and sets
// the zero offsets from the setting PARK_LOCATION.  0, -1 (an unexpected
// reply) or 557.  The command comes from the setting RESOLUTION_COMMAND
// ("\x09" a tab, "\x0D" a return), or "R%d\t%d\r" when it is empty or
// unusable.
int set_encoder_resolution(int port, int resolution_1, int resolution_2);


// The coded go-to of a position (reversed RA, dec; radians) into buffer
// (CODED_GOTO_BUFFER bytes, NUL-ended); its length.
constexpr size_t CODED_GOTO_BUFFER = 32;
int format_coded_goto(const double position[2], char* buffer);

// Sends the coded go-to of the position, or the initialisation (bytes 8, 3,
// 1) when position is null, to the send-only mount.  0, 557, or 562 when the
// device would not take a byte.
int send_coded_command(int port, const double* position);

// A position (reversed RA, dec; radians) as two 16-bit angles, one turn =
// 65536, and back.
void position_to_angles(const double position[2], uint16_t angles[2]);
void angles_to_position(const uint16_t angles[2], double position[2]);

// The Ultima position answer "hhhh,hhhh#" as the reader keeps it: the
// upper-case hexadecimal digits, with a comma after the fourth.
constexpr size_t ULTIMA_ANSWER_KEPT = 9;

// The Ultima answer among the bytes received: the upper-case hexadecimal
// digits up to the first '#', a comma put after the fourth, into kept
// (ULTIMA_ANSWER_KEPT + 1 bytes).  0 with the two angles when the '#' came
// after exactly eight digits, else -1.
int parse_ultima_answer(const char* received, size_t n, char* kept, uint16_t angles[2]);

// Two 16-bit angles from an Ultima mount: 0, 557 or 562 (an answer without
// its '#' or without exactly eight hexadecimal digits).
int get_ultima_loc(int port, uint16_t angles[2]);

// Sends the Ultima go-to of the two angles: 0 when the mount answered, 557,
// or 562 without a reply.
int slew_ultima(int port, const uint16_t angles[2]);

// Two 16-bit angles from a binary-protocol mount: 0, -1 without an answer,
// (bytes got - 4) x 10 when the answer is short, 557.
int get_binary_scope_loc(int port, uint16_t angles[2]);

// Sends the binary go-to of the two angles: 0, -1 without an answer,
// (bytes sent - 5) x 10 when the device took fewer, 557.
int slew_binary_scope(int port, const uint16_t angles[2]);
