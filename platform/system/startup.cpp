#include "platform/system/startup.h"

#include <clocale>

namespace platform {

void use_c_number_format() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace platform
