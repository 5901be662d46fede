// The telephone time service: a modem on the telescope port dials the
// service (its number is the setting TIME_SERVICE_NUMBER; there is no
// built-in number) and follows its on-time marks, echoing each character
// once the marks have begun, then hangs up.  The service's lines go to the
// debug log; the computer's clock is not changed.
#pragma once

#include <string>

// The waits of one call.  The defaults are those of the service; tests
// shorten them.
struct ModemTiming {
  int acknowledge_ms = 30000;  // for the modem's answer to the dial command
  int call_ms = 40000;         // for the marks
  int guard_ms = 1000;         // the silence on either side of the escape "+++"
};

// The results besides 0 (the call ran).
constexpr int MODEM_PORT_NOT_OPENED = -1;
constexpr int MODEM_NO_NUMBER = -2;
constexpr int MODEM_NOT_ACKNOWLEDGED = -4;
// '*' counts 1 and '#' 5; more than this ends the call.
constexpr int MODEM_MARKS_ENOUGH = 30;

// True when the text is a dial string a Hayes modem takes as nothing but a
// number: digits, '*', '#', ',', '-', '(', ')', blanks and the letters P,
// T and W; not empty.
bool is_dial_number(const char* text);

// Dials the time service through the modem on the port at 1200 baud: 0
// after the call; -1 when the port could not be opened; -2 (after its
// message) without a usable number; -4 when no acknowledgement came.
int setup_modem(int port, const ModemTiming& timing = ModemTiming{});

// What the user is told of a call on the port that gave result: that the
// call ran, that the port did not open or that the modem did not answer,
// each naming the device and its setting; "" when setup_modem has told the
// user itself (no usable number).
std::string modem_result_text(int port, int result);
