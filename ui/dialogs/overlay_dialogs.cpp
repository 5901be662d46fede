/*
 * Runs two dialogs about the user's own sky objects. The overlay editor stays open beside the
 * chart and changes nothing there itself: it keeps mode and colour in its fields and posts a
 * command, and OverlayEditorCommand later reads those fields and updates the chart. The object
 * list is modal; its buttons work on the stored records and leave a code and a position in the
 * dialog, which the opener reads after run() to decide whether to move the chart. List rows and
 * records share one index, so their order must agree.
 */
#include "ui/dialogs/overlay_dialogs.h"

#include <QListWidget>
#include <QMainWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "catalogues/user/overlay_mark_lists.h"
#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/files/data_files.h"
#include "engine/files/settings.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_formats.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "platform/files/atomic_file.h"
#include "platform/files/codepage.h"
#include "platform/files/paths.h"
#include "telescope/scope_protocols.h"
#include "ui/window/dispatch_services.h"
#include "ui/window/posted_commands.h"
#include "ui/dialogs/colour_dialogs.h"
#include "ui/forms/message_box.h"
#include "ui/window/shell_services.h"

int CurrentUserObject = -1;

namespace {

using K = ControlKind;
// The entry with id 0 closes the control tables, so new rows go before it.
constexpr DialogControl END = {0, K::LABEL, 0, 0, 0, 0};

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The code travels in the shared CommandArgument and not in the call, so it has to be stored
// before the command is posted. Without a main frame nothing is posted.
void post_to_main(int id, int32_t code) {
  CommandArgument = code;
  if (QMainWindow* frame = SHELL.main_frame()) post_command(frame, id);
}

}  // namespace

std::string text_with_name(int n, const std::string& name) {
  const std::optional<std::string> t = format_text(n, "%s", name.c_str());
  return t ? *t : name;
}

// ---------------------------------------------------------------- the overlay editor

namespace {

constexpr int kEditorCommand = CMD_OVERLAY_EDITOR_APPLY;
constexpr int kOverlayColour = 3, kDeleteOverlay = 326;

// Radios 551 to 554 must stay consecutive: the mode is worked out as id - 551.
constexpr DialogControl OVERLAY_EDIT_CONTROLS[] = {
    {551, K::RADIO, 0, 0, 2, 1}, {552, K::RADIO, 1, 0, 2, 1},  {553, K::RADIO, 2, 0, 2, 1}, {554, K::RADIO, 3, 0, 2, 1},
    {3, K::BUTTON, 4, 0, 1, 0},  {326, K::BUTTON, 4, 1, 1, 0}, {IDOK, K::OK, 5, 0, 2, 0},   END,
};
// texts: 817, 819-821, 1387
constexpr DialogText OVERLAY_EDIT_TEXTS[] = {{326, 817}, {552, 819}, {553, 820}, {554, 821}, {551, 1387}, {0, 0}};

const DialogForm OVERLAY_EDIT_FORM = {
    .controls = OVERLAY_EDIT_CONTROLS, .texts = OVERLAY_EDIT_TEXTS, .ok_cancel_mask = 1};

}  // namespace

OverlayEditorDialog::OverlayEditorDialog(int h, const std::string& overlay, QWidget* parent)
    : FormDialog(OVERLAY_EDIT_FORM, parent), name(overlay) {
  setWindowTitle(qt(name));
  on_init = [this, h](FormDialog&) {
    colour = chart_param_int(h, PARAM_OVERLAY_COLOUR);
    // The clamp keeps a mode outside 0 to 3 from addressing a control that is no radio of this
    // group.
    set_check(551 + std::clamp(mode, 0, 3), true);
    PaintSwatchIndex(control(kOverlayColour), SWATCH_FROM_PALETTE, colour);
  };
  on_change = [this](FormDialog&, int id) {
    // A radio that is being switched off is ignored, so a change of mode is handled once, by the
    // radio switched on.
    if (id < 551 || id > 554 || !check(id)) return;
    mode = id - 551;
    // While the editor is still hidden, the initial set_check() must not send a command to the
    // chart.
    if (isVisible()) post_to_main(kEditorCommand, 1);
  };
  on_button = [this](FormDialog&, int id) {
    if (id == kOverlayColour) {
      const int chosen = ChooseColourIndex(this, "@ColorDlg");
      if (chosen >= 0) {
        colour = chosen;
        PaintSwatchIndex(control(kOverlayColour), SWATCH_FROM_PALETTE, colour);
      }
      // Posted after a cancelled choice too; the command then just stores the same mode and colour
      // again.
      post_to_main(kEditorCommand, 1);
    } else if (id == kDeleteOverlay) {
      post_to_main(kEditorCommand, 2);
    }
  };
  // OK, Cancel, Enter and Escape ask the view to close the editor.
  on_ok = [](FormDialog&) {
    post_to_main(kEditorCommand, 0);
    return true;
  };
  connect(this, &QDialog::rejected, this, [] { post_to_main(kEditorCommand, 0); });
}

void OpenOverlayEditor(int h, const std::string& name, QWidget* parent) {
  // There is one editor at a time. Deletion is left to the event loop, so an editor with a handler
  // still running is not destroyed under it.
  if (OverlayEditorPanel) OverlayEditorPanel->deleteLater();
  auto* editor = new OverlayEditorDialog(h, name, parent);
  OverlayEditorPanel = editor;
  editor->show_modeless();
}

int OverlayEditorCommand(int h, int code, QWidget* parent) {
  auto* editor = dynamic_cast<OverlayEditorDialog*>(OverlayEditorPanel);
  if (code == 1) {
    if (!editor) return 0;
    // Mode 0 stays 0 and the others move up by six, so radio 553, mode 2, is stored as 8.
    set_chart_param_int(h, PARAM_OVERLAY_MODE, editor->mode == 0 ? 0 : editor->mode + 6);
    set_chart_param_int(h, PARAM_OVERLAY_COLOUR, editor->colour);
    return 0;
  }
  if (code == 2) {
    const std::string name = editor ? editor->name : std::string();
    // A failed creation leaves no user overlay selected: the built-in ones
    // stay.
    if (chart_param_int(h, PARAM_OVERLAY_SELECTED) < BUILT_IN_OVERLAYS) {
      show_message_box(parent, MESSAGE_BOX_TITLE, qt(text_with_name(TEXT_BUILT_IN_OVERLAY, name)));
      return 0;
    }
    if (!ask_ok_cancel(parent, MESSAGE_BOX_TITLE, qt(text_with_name(TEXT_DELETE_QUESTION, name)))) return 0;
    // The entry number is read from the chart here, before the closing steps below reset the
    // selection to 0.
    remove_list_entry("overlays.nam", chart_param_int(h, PARAM_OVERLAY_SELECTED));
  }
  // Closing the editor.
  if (OverlayEditorPanel) OverlayEditorPanel->deleteLater();
  // Cleared at once, because deleteLater() leaves the object alive for a while; a command arriving
  // in between then finds no editor.
  OverlayEditorPanel = nullptr;
  set_chart_param_int(h, PARAM_OVERLAY_SELECTED, 0);
  set_chart_param_int(h, PARAM_OVERLAY_MODE, 0);
  return 1;
}

// ---------------------------------------------------------------- the user-object list

namespace {

// fill_list() switches kDelete to kFile as one range of ids. kAdd lies outside it, so a first
// object can be added to an empty list.
enum : int { kList = 109, kAdd = 222, kDelete = 223, kGoTo = 224, kSkyComm = 225, kFile = 226 };
constexpr int kNamePrompt = 721, kFilePrompt = 29;
constexpr int kLineLimit = 100;

constexpr DialogControl USER_OBJ_CONTROLS[] = {
    {351, K::LABEL, 0, 0, 3, 0},       {kList, K::LIST, 1, 0, 3, 0},      {kAdd, K::BUTTON, 2, 0, 1, 0},
    {kDelete, K::BUTTON, 2, 1, 1, 0},  {kGoTo, K::BUTTON, 2, 2, 1, 0},    {kFile, K::BUTTON, 3, 0, 1, 0},
    {kSkyComm, K::BUTTON, 3, 1, 1, 0}, {IDCANCEL, K::CANCEL, 3, 2, 1, 0}, END,
};
// texts: 718-720, 722, 915, 757, 723
constexpr DialogText USER_OBJ_TEXTS[] = {
    {222, 718}, {223, 719}, {224, 720}, {225, 722}, {351, 915}, {226, 757}, {-1, 723}, {0, 0},
};

const DialogForm USER_OBJ_FORM = {
    .topic = "@UserObjDlg", .controls = USER_OBJ_CONTROLS, .texts = USER_OBJ_TEXTS, .ok_cancel_mask = 2};
int user_obj_place[2] = {-1, 0};

// A record as the list shows it: at most 34 characters without trailing
// blanks and control characters (never below 4), from the fifth on.
std::string shown_line(const std::string& record) {
  // Cutting and trimming work on the raw single-byte text, where one byte is one character;
  // decoding comes last. A 40-character record is cut to 34 and shows at most 30.
  std::string t = record.substr(0, 34);
  while (t.size() > 4 && static_cast<unsigned char>(t.back()) <= ' ') t.pop_back();
  // The length test also protects substr(4), which would throw for a record of fewer than four
  // characters.
  return platform::decode_to_utf8(t.size() > 4 ? t.substr(4) : std::string(), platform::CodePage::Oem437);
}

// A typed name fit for the list: no '^' (which would make a link in the
// remarks) and no control characters.
bool fit_name(const std::string& name) {
  // Without the cast, bytes above 127, such as those of accented letters in UTF-8, could be
  // negative and count as control characters.
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '^' || static_cast<unsigned char>(c) < ' ' || c == 127; });
}

}  // namespace

UserObjectsDialog::UserObjectsDialog(QWidget* parent) : FormDialog(USER_OBJ_FORM, parent) {
  use_own_place(user_obj_place, true);
  on_init = [this](FormDialog&) { fill_list(); };
  on_button = [this](FormDialog&, int id) { button(id); };
}

void UserObjectsDialog::fill_list() {
  std::vector<std::string> records;
  read_user_objects(records);
  std::vector<std::string> lines;
  // Even a record with nothing to show gets its row, so that row s of the list remains record s of
  // the file.
  for (const std::string& r : records) lines.push_back(shown_line(r));
  set_items(kList, lines);
  count = static_cast<int>(records.size());
  for (int id = kDelete; id <= kFile; ++id) enable(id, count != 0);
}

// Handles the buttons. An action that finishes the dialog sets code and then calls reject(), so
// the opener must look at code and not at the result of run(). Returning without reject() keeps
// the dialog open.
void UserObjectsDialog::button(int id) {
  const int s = selection(kList);
  switch (id) {
    case kAdd: {
      std::string name;
      if (AskString(name, kNamePrompt, kNamePrompt) != 0) return;
      if (!fit_name(name)) {
        show_message_box(this, MESSAGE_BOX_TITLE, qt(language_text(TEXT_NAME_CHARACTERS_REFUSED)));
        return;
      }
      // Any non-empty value switches sorting off, even "0".
      const char* unsorted = get_setting("USER_OBJ_UNSORTED");
      if (add_user_object(user_object_text(name, ra, dec), unsorted && *unsorted) != 0) return;
      code = 0;
      reject();
      return;
    }
    case kDelete: {
      if (s < 0) {
        code = 0;
        reject();
        return;
      }
      std::vector<std::string> records;
      // The records are read afresh, so the row is checked against the present number of records
      // before it is used as an index.
      read_user_objects(records);
      if (s >= static_cast<int>(records.size())) return;
      std::string name = records[static_cast<size_t>(s)].substr(0, 34);
      name = name.size() > 4 ? name.substr(4) : std::string();
      // For a name of blanks find_last_not_of() gives npos, and npos + 1 wraps to 0, so the whole
      // name is erased.
      name.erase(name.find_last_not_of(' ') + 1);
      name = platform::decode_to_utf8(name, platform::CodePage::Oem437);
      if (!ask_ok_cancel(this, MESSAGE_BOX_TITLE, qt(text_with_name(TEXT_DELETE_QUESTION, name)))) return;
      if (delete_user_object(s) != 0) return;
      code = 0;
      reject();
      return;
    }
    case kFile: {
      std::string file;
      if (AskString(file, kFilePrompt, kFilePrompt) != 0) return;
      std::vector<std::string> records;
      read_user_objects(records);
      std::string contents;
      // Records go out undecoded, with the four leading characters that the list hides.
      for (const std::string& r : records) contents += r + "\r\n";
      if (!platform::write_whole_file(file, contents))
        show_message_box(this, MESSAGE_BOX_TITLE, qt(language_text(TEXT_EXPORT_FAILED)));
      return;
    }
    case kGoTo: {
      // No line chosen: nothing to go to.
      std::vector<std::string> records;
      read_user_objects(records);
      if (s < 0 || s >= static_cast<int>(records.size())) return;
      CurrentUserObject = s;
      // Replaces the chart centre held in ra and dec by the object's position; code 1 tells the
      // opener to use it.
      user_object_position(records[static_cast<size_t>(s)], ra, dec);
      code = 1;
      reject();
      return;
    }
    case kSkyComm: {
      if (port == 0) {
        show_message_box(this, MESSAGE_BOX_TITLE, qt(language_text(TEXT_NO_SCOPE_PORT)));
        return;
      }
      if (!skycomm) {
        show_message_box(this, MESSAGE_BOX_TITLE, qt(language_text(TEXT_NEEDS_SKYCOMM)));
        return;
      }
      std::FILE* list = platform::open_file(USER_OBJECT_LIST_FILE, "rb");
      if (!list) return;
      char first[kLineLimit];
      // Reading one line moves the file position, so the upload starts after the first line. The
      // text read is not used.
      if (!std::fgets(first, sizeof first, list)) first[0] = '\0';
      const int r = upload_user_objects(port, list);
      std::fclose(list);
      // A result other than 0 is itself the number of the language text to show.
      if (r != 0) show_message_box(this, MESSAGE_BOX_TITLE, qt(language_text(r)));
      return;
    }
    default: return;
  }
}

int OpenUserObjectDialog(int h, QWidget* parent) {
  UserObjectsDialog dialog(parent);
  double centre[2] = {};
  // The centre has to be in the dialog before run(), since Add stores ra and dec as the new
  // object's position.
  DISPATCH.get_chart_centre(h, centre, 1);
  dialog.ra = centre[0];
  dialog.dec = centre[1];
  dialog.port = chart_param_int(h, PARAM_SCOPE_PORT);
  dialog.skycomm = chart_param_int(h, PARAM_SCOPE_TYPE) == 1;
  dialog.run();
  // Closing the box, adding and deleting all leave the chart where it is.
  if (dialog.code != 1) return 0;
  const double position[2] = {dialog.ra, dialog.dec};
  DISPATCH.set_chart_centre(h, position, 1);
  return 1;
}
