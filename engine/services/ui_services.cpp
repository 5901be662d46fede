#include "engine/services/ui_services.h"

#include "engine/runtime/outside_programs.h"
#include "engine/runtime/trace.h"

int star_style_flags = 0;
CHART_LOGFONT chart_logfonts[2] = {};

namespace {
DIALOG_COLOUR_SCHEME_HOOK dialog_colour_hook = nullptr;
}

void register_dialog_colour_scheme(DIALOG_COLOUR_SCHEME_HOOK hook) { dialog_colour_hook = hook; }

void SetDialogColorScheme(int scheme) {
  if (dialog_colour_hook) dialog_colour_hook(scheme);
}

uint32_t dialog_scheme_background(int scheme) {
  return scheme == 2 || scheme == 3 ? DIALOG_NIGHT_BACKGROUND_COLOUR : DIALOG_BACKGROUND_COLOUR;
}

namespace {
MESSAGE_BOX_CALLBACK message_box_callback = nullptr;
}

void register_message_box(MESSAGE_BOX_CALLBACK callback) { message_box_callback = callback; }

namespace {
unsigned long messages_shown = 0;
}  // namespace

unsigned long message_box_count() { return messages_shown; }

void ShowMessageBox(const char* title, const char* text) {
  ++messages_shown;
  if (message_box_callback) {
    message_box_callback(title, text);
  } else {
    debug_log("%s: %s\n", title, text);
  }
}

namespace {
OK_CANCEL_CALLBACK ok_cancel_callback = nullptr;
}

void register_ok_cancel(OK_CANCEL_CALLBACK callback) { ok_cancel_callback = callback; }

int AskOkCancel(const char* title, const char* text) {
  return ok_cancel_callback && ok_cancel_callback(title, text) ? 1 : 0;
}

namespace {
ASK_STRING_CALLBACK ask_string_callback = nullptr;
}

void register_ask_string(ASK_STRING_CALLBACK callback) { ask_string_callback = callback; }

int AskUserString(char* text, size_t size, int prompt, int key) {
  if (size == 0) return -1;
  text[0] = '\0';
  if (!ask_string_callback || ask_string_callback(text, size, prompt, key) != 0) {
    text[0] = '\0';
    return -1;
  }
  text[size - 1] = '\0';
  return 0;
}

namespace {
OPEN_DOCUMENT_HOOK open_document_hook = nullptr;
}

void register_open_document(OPEN_DOCUMENT_HOOK hook) { open_document_hook = hook; }

int OpenDocument(const char* target, int is_url) { return open_document_hook ? open_document_hook(target, is_url) : 0; }

namespace {
START_SKYFETCH_HOOK start_skyfetch_hook = nullptr;
}

void register_start_skyfetch(START_SKYFETCH_HOOK hook) { start_skyfetch_hook = hook; }

int StartSkyfetch(const std::vector<std::string>& arguments) {
  if (start_skyfetch_hook) {
    std::vector<const char*> words;
    for (const std::string& argument : arguments) words.push_back(argument.c_str());
    return start_skyfetch_hook(words.data(), static_cast<int>(words.size())) ? 1 : 0;
  }
  std::string line = "skyfetch";
  for (const std::string& argument : arguments) line += " " + quote_command_word(argument);
  return spawn_program(nullptr, line.c_str(), 0) == 0 ? 1 : 0;
}
