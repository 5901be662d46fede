// The dialog services: texts from the language file, dialogs built from
// control tables and answered by a script, the string entry and its memory,
// and the remembered dialog places.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/pipeline/handle_interface.h"
#include "engine/files/settings.h"
#include "engine/services/ui_services.h"
#include "tests/ui/shell_fixture.h"
#include "ui/window/posted_commands.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/form_dialog.h"
#include "ui/window/window_state.h"

namespace {

using shell_testing::ShellTest;

// The language file of these tests: line n is text n.
const std::map<int, std::string> kTexts = {
    {12, "&Zoom ^to^ %d stars"},
    {13, std::string(100, 'x')},
    {20, "Find an object"},
    {21, "&Frame"},
    {22, "Name of the object:"},
    {23, "Equatorial"},
    {24, "Horizontal"},
    {25, "Frame"},
    {26, "Show its name"},
    {27, "Look up"},
    {800, "Fine"},
    {801, "Drop"},
    {802, "Aid"},
};

// Runs dialogs without a user. SetUp installs a script that records each request and hands back
// the next queued answer, so a test fills answers_, runs the dialog and then reads asked_ and
// topics_. Tests that need the main window call start() themselves.
class DialogsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::string file;
    for (int n = 1; n <= 810; ++n) {
      const auto text = kTexts.find(n);
      file += (text != kTexts.end() ? text->second : std::string()) + "\r\n";
    }
    work_.write("strings.dat", file);
    guarded_get_text_ptr(-1);
    set_dialog_script([this](const DialogRequest& request) {
      asked_.push_back(request);
      // HelpTopic is read while the dialog is being asked, since run() puts the earlier topic back
      // before it returns. A null pointer becomes an empty string because std::string can't be
      // built from null.
      topics_.push_back(HelpTopic ? HelpTopic : "");
      // A default answer counts as Cancel. It also ends a dialog whose OK is refused after the
      // queued answers run out, so such a test can't keep asking forever.
      if (answers_.empty()) return DialogAnswer{};
      DialogAnswer answer = answers_.front();
      answers_.erase(answers_.begin());
      return answer;
    });
  }
  void TearDown() override {
    // The script holds this fixture's pointer, so it has to go before the fixture does.
    set_dialog_script({});
    guarded_get_text_ptr(-1);
    get_setting(nullptr);
    // A null receiver removes the posted events of all objects, so no command still waiting is
    // carried into the next test.
    QCoreApplication::removePostedEvents(nullptr);
    ShellTest::TearDown();
  }

  // Gives the first field with this id, or null when the request has none. The pointer leads into
  // the request itself and is good only as long as that request stays unchanged.
  static const DialogField* field(const DialogRequest& request, int id) {
    for (const DialogField& f : request.fields) {
      if (f.id == id) return &f;
    }
    return nullptr;
  }

  // Entry i of asked_ and entry i of topics_ belong to the same question. A refused OK adds
  // another entry to both.
  std::vector<DialogRequest> asked_;
  std::vector<std::string> topics_;
  // Used up from the front, one answer for each question.
  std::vector<DialogAnswer> answers_;
};

// ---------------------------------------------------------------- texts

TEST_F(DialogsTest, ControlTextsComeFromTheLanguageFileByTheirRules) {
  QDialog dialog;
  auto* label = new QLabel(&dialog);
  auto* button = new QPushButton(&dialog);
  auto* box = new QGroupBox(&dialog);
  auto* edit = new QLineEdit("old", &dialog);
  auto* ok = new QPushButton(&dialog);
  auto* cancel = new QPushButton("mine", &dialog);
  // Table ids find their widgets through the object name, which is the id in decimal. A widget
  // without such a name would keep its old text.
  label->setObjectName("110");
  button->setObjectName("111");
  box->setObjectName("112");
  edit->setObjectName("113");
  ok->setObjectName("1");
  cancel->setObjectName("2");
  const DialogText table[] = {
      {-1, TEXT_KEEPS_MARKS + 12},
      {110, 12},
      {111, 13},
      {112, TEXT_KEEPS_MARKS + 21},
      {113, 700},  // no such text
      {114, 12},   // no such control
      {0, 0},
  };
  SetDialogTexts(&dialog, table);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "&Zoom ^to^  stars") << "marks kept, %d gone";
  EXPECT_EQ(label->text().toStdString(), "Zoom to  stars") << "& and paired ^ removed";
  EXPECT_EQ(button->text().toStdString(), std::string(DIALOG_TEXT_LENGTH, 'x'));
  EXPECT_EQ(box->title().toStdString(), "&Frame");
  EXPECT_EQ(edit->text().toStdString(), "");

  // The mask picks the buttons: bit 1 gives OK text 800, bit 2 gives Cancel text 801.
  SetOkCancelTexts(&dialog, 1);
  EXPECT_EQ(ok->text().toStdString(), "Fine");
  EXPECT_EQ(cancel->text().toStdString(), "mine") << "mask 1 leaves Cancel alone";
  SetOkCancelTexts(&dialog, 2);
  EXPECT_EQ(cancel->text().toStdString(), "Drop");
}

// ---------------------------------------------------------------- dialogs from tables

constexpr int kName = 120, kFrameBox = 130, kEquatorial = 131, kHorizontal = 132, kShowName = 133, kMatches = 140,
              kLookUp = 150;

// The last number ties controls to a frame: kFrameBox and both radio buttons carry 1, which makes
// the frame their parent. Places inside the frame count from 0, 0 again, so the radio buttons
// don't collide with the label and the name in the first row. The entry with id 0 ends the table.
constexpr DialogControl FIND_CONTROLS[] = {
    {110, ControlKind::LABEL, 0, 0, 2, 0},         {kName, ControlKind::EDIT, 1, 0, 2, 0},
    {kFrameBox, ControlKind::GROUP, 2, 0, 2, 1},   {kEquatorial, ControlKind::RADIO, 0, 0, 1, 1},
    {kHorizontal, ControlKind::RADIO, 0, 1, 1, 1}, {kShowName, ControlKind::CHECK, 3, 0, 2, 0},
    {kMatches, ControlKind::LIST, 4, 0, 2, 0},     {kLookUp, ControlKind::BUTTON, 5, 0, 1, 0},
    {IDHELP, ControlKind::HELP, 5, 1, 1, 0},       {IDOK, ControlKind::OK, 6, 0, 1, 0},
    {IDCANCEL, ControlKind::CANCEL, 6, 1, 1, 0},   {0, ControlKind::LABEL, 0, 0, 0, 0},
};
// Help, OK and Cancel have no entry here and still show texts 802, 800 and 801.
constexpr DialogText FIND_TEXTS[] = {
    {-1, 20}, {110, 22}, {kFrameBox, 25}, {kEquatorial, 23}, {kHorizontal, 24}, {kShowName, 26}, {kLookUp, 27}, {0, 0},
};

// Each test gets its own form and may change it, as the places test does with place_slot.
DialogForm find_form() {
  DialogForm form;
  form.topic = "@FindDlg";
  form.controls = FIND_CONTROLS;
  form.texts = FIND_TEXTS;
  return form;
}

// Follows one whole run: on_init fills the controls, the script is asked, its fields and then its
// pressed buttons are applied, and on_ok decides whether run() ends or asks again. The handlers
// are set before run() because on_init is called from there.
TEST_F(DialogsTest, ADialogBuiltFromATableShowsItsTextsAndTakesItsScriptedAnswer) {
  const DialogForm form = find_form();
  FormDialog dialog(form);
  int checks = 0;
  dialog.on_init = [](FormDialog& d) {
    d.set_text(kName, "M 31");
    d.set_check(kEquatorial, true);
    d.set_items(kMatches, {"M 31 galaxy", "M 32 galaxy"});
  };
  dialog.on_ok = [&](FormDialog& d) {
    ++checks;
    return !d.text(kName).empty();
  };
  dialog.on_button = [](FormDialog& d, int id) {
    if (id == kLookUp) d.set_text(kName, d.text(kMatches));
  };
  std::vector<int> changes;
  dialog.on_change = [&](FormDialog&, int id) { changes.push_back(id); };
  // First an empty name, which OK refuses; then a list line, the other
  // frame and the look-up button.
  DialogAnswer empty{true};
  empty.fields = {{kName, ControlKind::EDIT, ""}};
  DialogAnswer chosen{true};
  // For a radio button the value 1 means switched on; for a list it is the line counted from 0, so
  // 1 picks "M 32 galaxy".
  chosen.fields = {{kHorizontal, ControlKind::RADIO, "", 1}, {kMatches, ControlKind::LIST, "", 1}};
  chosen.pressed = {kLookUp};
  answers_ = {empty, chosen};
  const char* before = HelpTopic;

  EXPECT_EQ(dialog.run(), IDOK);
  // Compares the pointers, not the texts: run() must restore the very topic that was set before.
  EXPECT_EQ(HelpTopic, before);
  ASSERT_EQ(asked_.size(), 2u) << "a refused OK asks again";
  EXPECT_EQ(checks, 2);
  const DialogRequest& first = asked_[0];
  EXPECT_EQ(first.dialog, "@FindDlg");
  EXPECT_EQ(topics_[0], "@FindDlg");
  EXPECT_EQ(first.prompt, "Find an object");
  const std::map<int, std::string> shown = {
      {110, "Name of the object:"},
      {kName, "M 31"},
      {kFrameBox, "Frame"},
      {kEquatorial, "Equatorial"},
      {kHorizontal, "Horizontal"},
      {kShowName, "Show its name"},
      {kLookUp, "Look up"},
      {IDHELP, "Aid"},
      {IDOK, "Fine"},
      {IDCANCEL, "Drop"},
  };
  for (const auto& [id, text] : shown) {
    const DialogField* f = field(first, id);
    ASSERT_NE(f, nullptr) << id;
    EXPECT_EQ(f->text, text) << id;
  }
  EXPECT_EQ(field(first, kEquatorial)->value, 1);
  EXPECT_EQ(field(first, kMatches)->items, (std::vector<std::string>{"M 31 galaxy", "M 32 galaxy"}));
  // -1 means that no line is selected; filling a list selects nothing.
  EXPECT_EQ(field(first, kMatches)->value, -1);

  // The list line was applied before kLookUp was pressed, so the button found "M 32 galaxy" and
  // copied it over the empty name. That made the second on_ok check pass.
  EXPECT_EQ(dialog.text(kName), "M 32 galaxy");
  EXPECT_TRUE(dialog.check(kHorizontal));
  EXPECT_FALSE(dialog.check(kEquatorial)) << "the radio buttons of a group exclude each other";
  EXPECT_EQ(dialog.selection(kMatches), 1);
  // Texts set by on_init, by the script or by the button are not reported, so kName is missing
  // here. Neither is kEquatorial reported a second time when kHorizontal switches it off.
  EXPECT_EQ(changes, (std::vector<int>{kEquatorial, kHorizontal, kMatches}))
      << "the set-up's radio button, then the script's two changes";
  EXPECT_EQ(dialog.control(kEquatorial)->parentWidget(), dialog.control(kFrameBox)) << "group members lie in its frame";
}

TEST_F(DialogsTest, CancelEndsATableDialogWithoutCheckingItsEntries) {
  const DialogForm form = find_form();
  FormDialog dialog(form);
  bool checked = false;
  // Assigns and returns true at once, so a call would both leave its mark and accept the entries.
  dialog.on_ok = [&](FormDialog&) { return checked = true; };
  DialogAnswer cancel;
  cancel.fields = {{kName, ControlKind::EDIT, "typed"}};
  answers_ = {cancel};
  EXPECT_EQ(dialog.run(), IDCANCEL);
  EXPECT_FALSE(checked);
  // A pressed Cancel button ends it too, whatever the answer says after.
  FormDialog again(form);
  DialogAnswer pressed{true};
  pressed.pressed = {IDCANCEL};
  answers_ = {pressed};
  EXPECT_EQ(again.run(), IDCANCEL);
  EXPECT_FALSE(checked);
}

TEST_F(DialogsTest, TheHelpButtonAsksTheMainFrameForTheDialogsTopic) {
  ASSERT_TRUE(start());
  shell_testing::CommandCatcher commands;
  frame()->installEventFilter(&commands);
  const DialogForm form = find_form();
  FormDialog dialog(form);
  DialogAnswer help;
  // Help doesn't end the dialog. The answer is otherwise a default one, so run() ends with
  // IDCANCEL.
  help.pressed = {IDHELP};
  answers_ = {help};
  EXPECT_EQ(dialog.run(), IDCANCEL);
  // The help command is posted rather than sent, so it reaches the frame's event filter only once
  // the posted events are delivered.
  QCoreApplication::sendPostedEvents(frame(), CommandEvent::type_id());
  frame()->removeEventFilter(&commands);
  EXPECT_EQ(commands.ids, std::vector<int>{ID_HELP});
}

TEST_F(DialogsTest, TableDialogsTakeTheColourSchemeAndTheStringEntryStaysGrey) {
  ASSERT_TRUE(start());
  const DialogForm form = find_form();
  const QColor night(192, 0, 0), grey(192, 192, 192);
  // The scheme is set before the dialog is made. Scheme 3 turns table dialogs dark red, and the
  // string entry must stay grey under it; scheme 4 gives a new table dialog grey again.
  SetDialogColorScheme(3);
  FormDialog dark(form);
  TextEntryDialog entry;
  // A dialog takes its class's colours when it is polished for showing.
  dark.ensurePolished();
  entry.ensurePolished();
  EXPECT_EQ(dark.palette().color(QPalette::Window), night);
  EXPECT_EQ(entry.palette().color(QPalette::Window), grey);
  EXPECT_EQ(entry.palette().color(QPalette::WindowText), QColor(0, 0, 0));
  SetDialogColorScheme(4);
  FormDialog light(form);
  light.ensurePolished();
  EXPECT_EQ(light.palette().color(QPalette::Window), grey);
}

// ---------------------------------------------------------------- string entry

TEST_F(DialogsTest, TheStringEntryOffersWhatWasEnteredUnderItsKeyBefore) {
  std::string out = "before";
  answers_ = {{true, "M 31"}};
  // AskString takes the number of the prompt text and a key, and returns 0 for OK or -1 for
  // Cancel. The entry is kept as the setting "DLG_" plus the key. The old content of out is not
  // offered: the first question starts empty although out holds "before".
  ASSERT_EQ(AskString(out, 22, 4101), 0);
  EXPECT_EQ(out, "M 31");
  ASSERT_NE(get_setting("DLG_4101"), nullptr);
  EXPECT_STREQ(get_setting("DLG_4101"), "M 31");

  // The second question starts with it; a cancel changes nothing.
  ASSERT_EQ(AskString(out, 22, 4101), -1);
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[0].text, "");
  EXPECT_EQ(asked_[1].text, "M 31");
  EXPECT_EQ(asked_[1].dialog, "@Edit22");
  EXPECT_EQ(topics_[1], "@Edit22");
  EXPECT_EQ(asked_[1].prompt, "Name of the object:");
  EXPECT_EQ(out, "M 31");
  EXPECT_STREQ(get_setting("DLG_4101"), "M 31");

  // Key 0 neither offers nor keeps anything.
  set_setting("DLG_0", "kept");
  answers_ = {{true, "NGC 7000"}};
  ASSERT_EQ(AskString(out, 22, 0), 0);
  EXPECT_EQ(asked_.back().text, "");
  EXPECT_EQ(out, "NGC 7000");
  EXPECT_STREQ(get_setting("DLG_0"), "kept");
}

// A question titled by a long item is at least as wide as its whole title,
// so that no title bar cuts it in the middle.
TEST_F(DialogsTest, TheStringEntryIsWideEnoughForItsWholeTitle) {
  for (const char* caption : {"Object by name", "Almanac: Moon phases and eclipses of the year"}) {
    SCOPED_TRACE(caption);
    DialogCaption = caption;
    int width = 0, title = 0;
    // The script runs while the dialog exists, which is the only time its title and width can be
    // measured.
    set_dialog_script([&](const DialogRequest&) {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!dynamic_cast<TextEntryDialog*>(w)) continue;
        EXPECT_EQ(w->windowTitle().toStdString(), caption);
        width = w->width();
        title = w->fontMetrics().horizontalAdvance(w->windowTitle());
      }
      return DialogAnswer{};
    });
    std::string out;
    AskString(out, 22, 0);
    // Stays 0 if the script found no string entry, in which case the width check would mean
    // nothing.
    EXPECT_GT(title, 0);
    EXPECT_GE(width, title + 100) << "the title and the bar's buttons";
  }
  DialogCaption.clear();
  // The script refers to variables of the loop that are gone by now, so it must not be called
  // again.
  set_dialog_script({});
}

TEST_F(DialogsTest, TheOfferedTextIsSelectedSoThatTypingReplacesIt) {
  set_setting("DLG_4101", "M 42");
  QString selected;
  bool focused = false;
  set_dialog_script([&](const DialogRequest&) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!dynamic_cast<TextEntryDialog*>(w)) continue;
      if (auto* field = w->findChild<QLineEdit*>()) {
        // Read before the answer is applied, so this is the selection a user would meet on
        // opening.
        selected = field->selectedText();
        focused = w->focusWidget() == field;
      }
    }
    return DialogAnswer{true, "Betelgeuse"};
  });
  std::string out;
  ASSERT_EQ(AskString(out, 22, 4101), 0);
  EXPECT_EQ(selected, "M 42");
  EXPECT_TRUE(focused);
}

TEST_F(DialogsTest, TheStringEntryKeepsItsFirstPlaceForTheRun) {
  ASSERT_TRUE(start());
  std::vector<QPoint> places;
  set_dialog_script([&](const DialogRequest&) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (dynamic_cast<TextEntryDialog*>(w)) places.push_back(w->pos());
    }
    return DialogAnswer{true, "x"};
  });
  std::string out;
  ASSERT_EQ(AskString(out, 22, 0), 0);
  // Were the second question centred afresh, it would move along with the window by (40, 30) and
  // the two places would differ.
  frame()->move(frame()->pos() + QPoint(40, 30));
  ASSERT_EQ(AskString(out, 22, 0), 0);
  ASSERT_EQ(places.size(), 2u);
  // Centred on the main window the first time in the run (or kept from an
  // earlier question of this run), and there again.
  EXPECT_NE(places[0], QPoint(0, 0));
  EXPECT_EQ(places[0], places[1]);
}

// ---------------------------------------------------------------- places

TEST_F(DialogsTest, DialogPlacesAreRememberedAndZeroMeansCentred) {
  QWidget parent;
  parent.setGeometry(100, 50, 400, 300);
  auto make = [&] {
    auto dialog = std::make_unique<QDialog>(&parent);
    dialog->resize(100, 60);
    return dialog;
  };
  // Centred: x = (100 + 500 - 100) / 2, y = (50 + 350 - 60) / 2.
  const QPoint centre(250, 170);

  auto first = make();
  // A last argument of 1 opens the dialog at its slot's place, 0 stores where it stands now. An
  // empty slot is filled with the centred place already on opening.
  PlaceDialog(first.get(), 3, 1);
  EXPECT_EQ(first->pos(), centre);
  EXPECT_EQ(DialogPlaces[3].x, 250);
  EXPECT_EQ(DialogPlaces[3].y, 170);
  first->move(40, 30);
  PlaceDialog(first.get(), 3, 0);

  auto second = make();
  PlaceDialog(second.get(), 3, 1);
  EXPECT_EQ(second->pos(), QPoint(40, 30));
  // Closed at (0, 0): no place, so centred again.
  second->move(0, 0);
  PlaceDialog(second.get(), 3, 0);
  auto third = make();
  PlaceDialog(third.get(), 3, 1);
  EXPECT_EQ(third->pos(), centre);

  // No such slot: nothing moves, nothing is kept.
  const auto places = DialogPlaces;
  third->move(5, 6);
  // DIALOG_PLACE_COUNT is one past the last slot and -1 one before the first.
  PlaceDialog(third.get(), DIALOG_PLACE_COUNT, 0);
  PlaceDialog(third.get(), -1, 1);
  EXPECT_EQ(third->pos(), QPoint(5, 6));
  EXPECT_EQ(DialogPlaces[3].x, places[3].x);

  // A table dialog with a slot opens there and keeps it.
  DialogForm form = find_form();
  form.place_slot = 5;
  // The dialog is not moved, so closing stores the same place again. No on_ok is set, so the
  // accepting answer ends it at once.
  DialogPlaces[5] = {70, 80};
  FormDialog dialog(form, &parent);
  answers_ = {{true}};
  EXPECT_EQ(dialog.run(), IDOK);
  EXPECT_EQ(dialog.pos(), QPoint(70, 80));
  EXPECT_EQ(DialogPlaces[5].x, 70);
  EXPECT_EQ(DialogPlaces[5].y, 80);
}

}  // namespace
