// The words of what the user is told of a data file (engine/files/
// data_files.h: FileFault): the language texts with the file named, or the
// program's own English words when the language file has no such text.
// They are the wording the data files register (register_file_fault_wording),
// which the language texts put in place before the program starts.
#pragma once

#include <string>

#include "engine/files/data_files.h"

std::string file_fault_in_language(const FileFaultReport& report);
