// What the engine takes from the user interface: the dialogs' colour scheme
// (a call the user interface registers), the star-style bits it toggles and
// the two chart fonts it lets the user choose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------- dialog colours

using DialogColourSchemeHook = void (*)(int scheme);
// The user interface registers how it recolours its dialogs; null removes it.
void register_dialog_colour_scheme(DialogColourSchemeHook hook);

// Sets the dialogs' colours by the colour scheme (the device's colour mode):
// background dialog_scheme_background(scheme), black text.  Nothing while
// the user interface has registered no hook.
void SetDialogColorScheme(int scheme);

// The dialog background of a scheme, 0x00BBGGRR: RGB(192, 0, 0) for the
// night schemes 2 and 3, else light grey 0xC0C0C0.
uint32_t dialog_scheme_background(int scheme);
constexpr uint32_t DIALOG_BACKGROUND_COLOUR = 0xC0C0C0;        // light grey
constexpr uint32_t DIALOG_NIGHT_BACKGROUND_COLOUR = 0x0000C0;  // RGB(192, 0, 0)
constexpr uint32_t DIALOG_TEXT_COLOUR = 0x000000;

// ---------------------------------------------------------------- star style

// Bit values 1, 2 and 4, toggled by the user interface, read by the star
// drawing.
extern int star_style_flags;

// ---------------------------------------------------------------- chart fonts

// A font as the user chose it in the font dialog; the text output makes its
// real and symbol fonts from it.  An empty face name means the default font.
struct ChartLogFont {
  int32_t height;       // character height, device units; negative: without internal leading
  int32_t width;        // average width, 0 = by the height
  int32_t escapement;   // tenths of a degree
  int32_t orientation;  // tenths of a degree
  int32_t weight;       // 0 default, 400 normal, 700 bold
  uint8_t italic;
  uint8_t underline;
  uint8_t strike_out;
  uint8_t char_set;
  uint8_t out_precision;
  uint8_t clip_precision;
  uint8_t quality;
  uint8_t pitch_and_family;
  char face_name[32];
};

constexpr int CHART_FONT_SCREEN = 0;
constexpr int CHART_FONT_PRINTER = 1;
// The screen and the printing font, kept by the user interface in its
// window-state file.
extern ChartLogFont CHART_LOGFONTS[2];

// ---------------------------------------------------------------- message boxes

// The user interface registers how it shows a message in an OK box; tests
// register a recorder.  Null removes it.
using MessageBoxCallback = void (*)(const char* title, const char* text);
void register_message_box(MessageBoxCallback callback);

// Shows the text in an OK box with the title, through the registered
// callback; without one the text goes to the debug log.
void ShowMessageBox(const char* title, const char* text);
// The number of messages ShowMessageBox has had since the start, so that a
// step repeated by a timer can tell whether it told the user something.
unsigned long message_box_count();

// The user interface registers how it asks an OK/Cancel question (the
// disc prompts of the catalogue extractions); tests register a script.
// The callback gives nonzero for OK.  Null removes it.
using OkCancelCallback = int (*)(const char* title, const char* text);
void register_ok_cancel(OkCancelCallback callback);

// Asks the question through the registered callback: 1 for OK, 0 for
// Cancel.  Without a callback nobody can answer, and that is Cancel.
int AskOkCancel(const char* title, const char* text);

// The user interface registers its one-line string entry (language text
// `prompt` above it, remembered under `key` when key is not 0); tests
// register a script.  The callback writes the accepted text into text (at
// most size - 1 bytes) and gives 0, or -1 for Cancel.  Null removes it.
// The room of an answer with its terminating zero.
constexpr size_t ASK_STRING_SIZE = 180;
using AskStringCallback = int (*)(char* text, size_t size, int prompt, int key);
void register_ask_string(AskStringCallback callback);

// Asks for a line of text through the registered callback: 0 with the text,
// -1 when cancelled (text then empty).  Without a callback nobody can
// answer, and that is Cancel.
int AskUserString(char* text, size_t size, int prompt, int key);

// ---------------------------------------------------------------- documents

// The user interface registers how it opens a local file or folder (an
// absolute path, is_url 0) or a web address (is_url 1) with the desktop's
// viewer; the hook gives nonzero on success.  Null removes it.
using OpenDocumentHook = int (*)(const char* target, int is_url);
void register_open_document(OpenDocumentHook hook);

// Opens the target through the registered hook; 0 (nothing opened) while
// the user interface has registered none.
int OpenDocument(const char* target, int is_url);

// ---------------------------------------------------------------- catalogue fetcher

// The user interface registers how it starts the catalogue fetcher
// skyfetch with an argument list, keeping the process so that its end asks
// for a redraw; the hook gives nonzero when the program started.  Null
// removes it.
using StartSkyfetchHook = int (*)(const char* const* arguments, int count);
void register_start_skyfetch(StartSkyfetchHook hook);

// Starts skyfetch with the arguments (not the program's name) through the
// registered hook; without one, through spawn_program, not waited for.  1
// when it started, 0 when not.
int StartSkyfetch(const std::vector<std::string>& arguments);
