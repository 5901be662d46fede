/*
 * Pins number parsing to a decimal point and keeps a one-way termination flag that a signal
 * handler may set.
 */
#include "platform/system/startup.h"

#include <clocale>
#include <csignal>

namespace platform {
namespace {

volatile std::sig_atomic_t termination_flag = 0;

}  // namespace

void note_termination_request() { termination_flag = 1; }
bool termination_requested() { return termination_flag != 0; }

void use_c_number_format() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace platform
