// The two long-running serial exchanges: the upload of the user's object
// list to a SkyComm controller as numbered target lines, and the stream of
// position sentences to a device on the telescope port.
#pragma once

#include <cstdio>

// The upload's results, language texts the caller shows.
constexpr int UPLOAD_DONE = 1041;
constexpr int UPLOAD_EMPTY_LIST = 63;
// The controller's slots for objects; slot 99 is the go-to's.
constexpr int UPLOAD_SLOTS = 99;
// An object line is read this far (89 characters and the zero).
constexpr int UPLOAD_LINE_SIZE = 90;

// One object line of the user-object list: the RA in hours and the dec in
// degrees (J2000) from their columns.  False when the line does not reach
// the dec's degrees or holds no place on the sky (an RA outside 0..24 h, a
// dec beyond a pole); a number whose column lies beyond the line's end is 0.
bool parse_user_object_line(const char* line, double* ra_hours, double* dec_degrees);

// The SkyComm target line of slot n for a position (reversed RA, dec;
// radians) in the controller's frame: "Lnn hh.hhh sdd.ddd" and CR, the RA
// 0 h written as 24.000.
void format_skycomm_target(int slot, const double position[2], char* line, size_t size);

// Sends every object of the open list file (its first line the count) to the
// controller on the port, each acknowledged with 'A', in the scope epoch.
// 1041 done, 63 empty list, 557 port, 562 a line not acknowledged; 0 after a
// refused bus grant (its message already shown).  The file stays open.
int upload_user_objects(int port, std::FILE* list);

// Sends the tracking sentence of the found object on the port every period
// (setting SFIM_DATA "period,offset": clock ticks of 18.2 a second, 2 when
// missing or not positive; seconds added to the time) until Esc is pressed
// or a sentence cannot be sent.  The sentences go to the trace screen
// instead unless bit 0x8000 of chart parameter 38 is set.  0; 557 (after
// its message) when the port cannot be opened.
constexpr int STREAM_DEFAULT_PERIOD = 2;
constexpr int STREAM_SENDS = 0x8000;
int stream_scope_position(int port);
