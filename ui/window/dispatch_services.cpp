/*
 * Holds the argument and panel pointers that commands share, initially empty.
 */
#include "ui/window/dispatch_services.h"

int32_t command_argument = 0;
QWidget* time_step_panel = nullptr;
QWidget* ccd_frame_panel = nullptr;
QWidget* scope_pad_panel = nullptr;
QWidget* overlay_editor_panel = nullptr;
