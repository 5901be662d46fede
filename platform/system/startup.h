// What both programs do first thing in main(), once Qt (which sets the
// locale from the environment) has started.
#pragma once

namespace platform {

// Makes every printf/scanf/atof of the data files use a decimal point,
// whatever the user's locale says.
void use_c_number_format();

}  // namespace platform
