/*
 * Fills the service table with entries that do nothing or return null or false, so SHELL can be
 * called through before the application replaces them.
 */
#include "ui/window/shell_services.h"

namespace {

QMainWindow* no_main_frame() { return nullptr; }
CZorva7Doc* no_document() { return nullptr; }
QPrinter* no_printer() { return nullptr; }
void no_dialog_colours(uint32_t, uint32_t) {}
bool no_application_command(int) { return false; }

}  // namespace

const ShellServices NO_SHELL_SERVICES = {no_main_frame, no_document, no_printer, no_dialog_colours,
                                         no_application_command};
ShellServices SHELL = NO_SHELL_SERVICES;
