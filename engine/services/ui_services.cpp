/*
 * Connects the engine to the user interface through replaceable callbacks. Each register function
 * stores one function pointer in a variable private to this code, and the matching request
 * function reads that pointer at the moment it is called. With no callback registered a request
 * still ends in a defined way: messages go to the debug log, questions count as cancelled, and the
 * catalogue fetcher is started directly as a program.
 */
#include "engine/services/ui_services.h"

#include "engine/runtime/outside_programs.h"
#include "engine/runtime/trace.h"

int star_style_flags = 0;
ChartLogFont CHART_LOGFONTS[2] = {};

namespace {
DialogColourSchemeHook dialog_colour_hook = nullptr;
}

void register_dialog_colour_scheme(DialogColourSchemeHook hook) { dialog_colour_hook = hook; }

void SetDialogColorScheme(int scheme) {
  if (dialog_colour_hook) dialog_colour_hook(scheme);
}

uint32_t dialog_scheme_background(int scheme) {
  return scheme == 2 || scheme == 3 ? DIALOG_NIGHT_BACKGROUND_COLOUR : DIALOG_BACKGROUND_COLOUR;
}

namespace {
MessageBoxCallback message_box_callback = nullptr;
}

void register_message_box(MessageBoxCallback callback) { message_box_callback = callback; }

namespace {
unsigned long messages_shown = 0;
}  // namespace

unsigned long message_box_count() { return messages_shown; }

void ShowMessageBox(const char* title, const char* text) {
  // Counted before the callback is looked at, so a message that only reaches the log counts too. A
  // caller compares two readings of message_box_count to see whether anything was reported in
  // between.
  ++messages_shown;
  if (message_box_callback) {
    message_box_callback(title, text);
  } else {
    debug_log("%s: %s\n", title, text);
  }
}

namespace {
OkCancelCallback ok_cancel_callback = nullptr;
}

void register_ok_cancel(OkCancelCallback callback) { ok_cancel_callback = callback; }

int AskOkCancel(const char* title, const char* text) {
  // The test of the pointer comes first, so a missing callback gives 0; any nonzero answer, such
  // as 5, becomes exactly 1.
  return ok_cancel_callback && ok_cancel_callback(title, text) ? 1 : 0;
}

namespace {
AskStringCallback ask_string_callback = nullptr;
}

void register_ask_string(AskStringCallback callback) { ask_string_callback = callback; }

int AskUserString(char* text, size_t size, int prompt, int key) {
  // Must come before the first write: with size 0 there is no room even for the terminating zero.
  if (size == 0) return -1;
  text[0] = '\0';
  // Here 0 means accepted, the reverse of the OK/Cancel callback.
  if (!ask_string_callback || ask_string_callback(text, size, prompt, key) != 0) {
    // The callback may have written part of an answer before the cancel, so the text is emptied
    // again.
    text[0] = '\0';
    return -1;
  }
  // Ends the text even when the callback filled the whole buffer: with size 180 byte 179 becomes
  // zero, leaving at most 179 characters.
  text[size - 1] = '\0';
  return 0;
}

namespace {
OpenDocumentHook open_document_hook = nullptr;
}

void register_open_document(OpenDocumentHook hook) { open_document_hook = hook; }

int OpenDocument(const char* target, int is_url) { return open_document_hook ? open_document_hook(target, is_url) : 0; }

namespace {
StartSkyfetchHook start_skyfetch_hook = nullptr;
}

void register_start_skyfetch(StartSkyfetchHook hook) { start_skyfetch_hook = hook; }

int StartSkyfetch(const std::vector<std::string>& arguments) {
  if (start_skyfetch_hook) {
    // The pointers borrow the strings of arguments, and the array itself is gone after the return,
    // so the hook must copy whatever it keeps.
    std::vector<const char*> words;
    for (const std::string& argument : arguments) words.push_back(argument.c_str());
    return start_skyfetch_hook(words.data(), static_cast<int>(words.size())) ? 1 : 0;
  }
  std::string line = "skyfetch";
  for (const std::string& argument : arguments) line += " " + quote_command_word(argument);
  // spawn_program reports success as 0, which is turned round here to this function's 1.
  return spawn_program(nullptr, line.c_str(), 0) == 0 ? 1 : 0;
}
