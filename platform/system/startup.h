// What both programs do first thing in main(), once Qt (which sets the
// locale from the environment) has started.
#pragma once

namespace platform {

// Makes every printf/scanf/atof of the data files use a decimal point,
// whatever the user's locale says.
void use_c_number_format();

// A signal that ends the program (SIGTERM, SIGHUP, SIGINT) notes itself here
// from its handler (safe in a signal handler), so that a long read or
// drawing stops at its next look instead of holding the end up.
void note_termination_request();
bool termination_requested();

}  // namespace platform
