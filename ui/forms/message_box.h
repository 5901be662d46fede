// Message boxes of the user interface: an OK box with a title and a text.
// Tests put a recorder in place of the box.
#pragma once

#include <QString>

#include <functional>

class QWidget;

// The title of the program's message boxes; a box shown while a command
// runs is titled by that command's item instead (DialogCaption, ui/forms/dialog_services.h).
constexpr const char* MESSAGE_BOX_TITLE = "ZORVA";

using MessageBoxHook = std::function<void(const QString& title, const QString& text)>;
// While a hook is set it receives every message instead of a box (an empty
// function removes it).
void set_message_box_hook(MessageBoxHook hook);

// Shows the text in a modal box with an OK button; owner may be null.
void show_message_box(QWidget* owner, const QString& title, const QString& text);

using OkCancelHook = std::function<bool(const QString& title, const QString& text)>;
// While a hook is set it answers every OK/Cancel question instead of a box
// (an empty function removes it).
void set_ok_cancel_hook(OkCancelHook hook);

// Asks in a modal box with OK and Cancel buttons; true for OK.
bool ask_ok_cancel(QWidget* owner, const QString& title, const QString& text);

// Once the program is told to end (a termination signal), the modal
// dialogs and boxes that are open are closed (as with Cancel) and no new box
// opens: a message goes to standard error instead, and a question is
// answered Cancel.
void close_boxes_for_the_end();
bool ending();

// A message shown once the program is ending is also kept in this file of
// the working folder, so that the next start shows it.
constexpr const char* UNTOLD_MESSAGES_FILE = "zorva7.msg";
// The messages an earlier run kept, shown in one box, and the file removed.
void show_messages_of_last_end();
