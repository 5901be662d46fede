/*
 * Builds a dialog from a table of controls and runs it, either as a window or against a script.
 * build makes the widgets and names each by its id, and the id is how every later read, write and
 * button press finds its control. run prepares the dialog through OnInitDialog, then passes a
 * request to run_dialog; a window ends through accept or reject, and a script's answer is played
 * into the same controls and ends the same way. Both endings record themselves in ended_ and
 * accepted_, which run reads after a script's answer. TextEntryDialog is the one-line entry built
 * on top of this.
 */
#include "ui/forms/form_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <map>

#include "engine/text/text_ids.h"
#include "ui/forms/message_box.h"

namespace {

// The width a title bar takes for its buttons, pixels.
constexpr int kTitleBarButtons = 120;

}  // namespace

namespace {

// A script whose answers are refused this often in a row is taken as a
// cancel, so that a test cannot hang on a dialog.
constexpr int kScriptRounds = 8;

// The light grey and the black of the string entry, whatever the colour
// scheme.
const QColor kEntryBackground(192, 192, 192);
const QColor kEntryText(0, 0, 0);

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A span of 0 in the table counts as one column, since a grid cell has to cover at least one.
int span_of(const DialogControl& c) { return c.span ? c.span : 1; }

}  // namespace

FormDialog::FormDialog(const DialogForm& form, QWidget* parent)
    : QDialog(parent), form_(form), grid_(new QGridLayout(this)) {
  if (form_.caption) setWindowTitle(QString::fromUtf8(form_.caption));
  build();
}

// Goes through the table twice, up to the row with id 0: first the frames, then everything else,
// so a member may stand before its frame in the table. The signals connected here also fire when
// code changes a control, so on_change can run during on_init or while a script's answer is
// applied.
void FormDialog::build() {
  if (!form_.controls) return;
  // The frames first, so that their members find them.
  std::map<int, QGridLayout*> frames;
  for (const DialogControl* c = form_.controls; c->id != 0; ++c) {
    if (c->kind != ControlKind::GROUP) continue;
    auto* box = new QGroupBox(this);
    box->setObjectName(QString::number(c->id));
    grid_->addWidget(box, c->row, c->column, 1, span_of(*c));
    // Members are found by group number. A frame of group 0 gets no inner grid, because controls
    // of group 0 lie directly in the dialog's own grid.
    if (c->group != 0) frames[c->group] = new QGridLayout(box);
  }
  std::map<int, QButtonGroup*> radios;
  for (const DialogControl* c = form_.controls; c->id != 0; ++c) {
    if (c->kind == ControlKind::GROUP) continue;
    const auto frame = frames.find(c->group);
    QGridLayout* grid = frame != frames.end() ? frame->second : grid_;
    // The widget that holds the grid, a frame or the dialog itself, becomes the parent, so
    // disabling a frame also disables its members.
    QWidget* owner = grid->parentWidget();
    QWidget* widget = nullptr;
    const int id = c->id;
    switch (c->kind) {
      case ControlKind::LABEL: {
        auto* label = new QLabel(owner);
        label->setWordWrap(true);
        widget = label;
        break;
      }
      case ControlKind::EDIT: widget = new QLineEdit(owner); break;
      case ControlKind::CHECK: {
        auto* box = new QCheckBox(owner);
        connect(box, &QCheckBox::stateChanged, this, [this, id] { changed(id); });
        widget = box;
        break;
      }
      case ControlKind::RADIO: {
        auto* radio = new QRadioButton(owner);
        // Picking a radio button toggles two of them, the old one off and the new one on; only the
        // one turned on is reported, so a pick gives one change.
        connect(radio, &QRadioButton::toggled, this, [this, id](bool on) {
          if (on) changed(id);
        });
        // A reference to the map's slot: the first radio button of a group finds it null and
        // creates the button group there, and the later ones join it.
        QButtonGroup*& group = radios[c->group];
        if (!group) {
          group = new QButtonGroup(this);
          radio_groups_.push_back(group);
        }
        group->addButton(radio);
        widget = radio;
        break;
      }
      case ControlKind::LIST: {
        auto* list = new QListWidget(owner);
        // A double-click goes through press like a button and reaches on_button with the list's
        // id; moving to another line only reports a change.
        connect(list, &QListWidget::itemDoubleClicked, this, [this, id] { press(id); });
        connect(list, &QListWidget::currentRowChanged, this, [this, id] { changed(id); });
        widget = list;
        break;
      }
      case ControlKind::COMBO: {
        auto* combo = new QComboBox(owner);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, id] { changed(id); });
        widget = combo;
        break;
      }
      case ControlKind::BUTTON:
      case ControlKind::OK:
      case ControlKind::CANCEL:
      case ControlKind::HELP: {
        auto* button = new QPushButton(owner);
        // In a QDialog, push buttons become the default when they get the focus. With that off,
        // Enter in an entry keeps meaning OK.
        button->setAutoDefault(false);
        if (c->kind == ControlKind::OK) button->setDefault(true);
        connect(button, &QPushButton::clicked, this, [this, id] { press(id); });
        widget = button;
        break;
      }
      case ControlKind::GROUP: break;
    }
    if (!widget) continue;
    widget->setObjectName(QString::number(id));
    grid->addWidget(widget, c->row, c->column, 1, span_of(*c));
  }
  // The Help button's label, unless the text table gives it another.
  if (auto* help = qobject_cast<QAbstractButton*>(control(IDHELP))) {
    help->setText(qt(dialog_text(TEXT_HELP)));
  }
}

// The place is two ints, x and y, which the caller owns and which must outlive the dialog. It
// takes precedence over the form's place slot. An x below 0 asks for centring, and the centred
// place is written back even when remember_on_close is false.
void FormDialog::use_own_place(int* place, bool remember_on_close) {
  own_place_ = place;
  remember_own_place_ = remember_on_close;
}

// The const_cast only serves the lookup, which takes a non-const widget and changes nothing in it.
QWidget* FormDialog::control(int id) const { return dialog_control(const_cast<FormDialog*>(this), id); }

void FormDialog::set_text(int id, const std::string& text) {
  QWidget* w = control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(qt(text));
  else if (auto* label = qobject_cast<QLabel*>(w)) label->setText(qt(text));
  else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(qt(text));
  else if (auto* box = qobject_cast<QGroupBox*>(w)) box->setTitle(qt(text));
}

std::string FormDialog::text(int id) const {
  QWidget* w = control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
  if (auto* box = qobject_cast<QGroupBox*>(w)) return box->title().toStdString();
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    const QListWidgetItem* item = list->currentItem();
    // A list can keep a current item that is no longer selected, so both are asked for; selection
    // uses the same test.
    return item && item->isSelected() ? item->text().toStdString() : std::string();
  }
  return {};
}

// Finds the label that names a control by its place in the table: the nearest one to the left in
// the same row, else the one directly above. In the string entry the field at row 1, column 0 has
// nothing to its left, so the prompt at row 0, column 0 is taken. Empty when neither exists or the
// id is unknown.
std::string FormDialog::label_of(int id) const {
  if (!form_.controls) return {};
  const DialogControl* entry = nullptr;
  for (const DialogControl* c = form_.controls; c->id != 0; ++c) {
    if (c->id == id) entry = c;
  }
  if (!entry) return {};
  const DialogControl* left = nullptr;
  const DialogControl* above = nullptr;
  for (const DialogControl* c = form_.controls; c->id != 0; ++c) {
    // Rows and columns count within a frame's own grid, so positions compare only inside one
    // group.
    if (c->kind != ControlKind::LABEL || c->group != entry->group) continue;
    if (c->row == entry->row && c->column < entry->column && (!left || c->column > left->column)) left = c;
    if (c->column == entry->column && c->row + 1 == entry->row) above = c;
  }
  const DialogControl* label = left ? left : above;
  return label ? text(label->id) : std::string();
}

void FormDialog::set_check(int id, bool on) {
  if (auto* button = qobject_cast<QAbstractButton*>(control(id))) button->setChecked(on);
}

bool FormDialog::check(int id) const {
  const auto* button = qobject_cast<QAbstractButton*>(control(id));
  return button && button->isChecked();
}

void FormDialog::set_check_state(int id, int state) {
  if (auto* box = qobject_cast<QCheckBox*>(control(id))) {
    // Nothing here turns the third state off again, so a box once set to 2 stays three-state for
    // the user.
    if (state == 2) box->setTristate(true);
    box->setCheckState(state == 2 ? Qt::PartiallyChecked : (state ? Qt::Checked : Qt::Unchecked));
  } else {
    // A control with only two states takes any value but 0 as on, 2 included.
    set_check(id, state != 0);
  }
}

int FormDialog::check_state(int id) const {
  if (const auto* box = qobject_cast<QCheckBox*>(control(id))) {
    const Qt::CheckState state = box->checkState();
    return state == Qt::PartiallyChecked ? 2 : (state == Qt::Checked ? 1 : 0);
  }
  return check(id) ? 1 : 0;
}

void FormDialog::set_items(int id, const std::vector<std::string>& items) {
  QWidget* w = control(id);
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    list->clear();
    for (const std::string& item : items) list->addItem(qt(item));
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->clear();
    for (const std::string& item : items) combo->addItem(qt(item));
  }
}

void FormDialog::set_selection(int id, int line) {
  QWidget* w = control(id);
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    // A line outside the list, such as -1 or the count itself, clears the choice instead of being
    // ignored.
    if (line >= 0 && line < list->count()) {
      list->setCurrentRow(line);
    } else {
      list->clearSelection();
      list->setCurrentRow(-1);
    }
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->setCurrentIndex(line >= 0 && line < combo->count() ? line : -1);
  }
}

int FormDialog::selection(int id) const {
  QWidget* w = control(id);
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? list->currentRow() : -1;
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentIndex();
  return -1;
}

void FormDialog::enable(int id, bool on) {
  if (QWidget* w = control(id)) w->setEnabled(on);
}

// The order matters: on_init comes after the language texts so that it can replace them, the size
// is fitted once the texts are in, and the place comes last because centring needs the size.
void FormDialog::OnInitDialog() {
  if (form_.texts) SetDialogTexts(this, form_.texts);
  SetOkCancelTexts(this, form_.ok_cancel_mask);
  if (on_init) on_init(*this);
  if (!testAttribute(Qt::WA_Resized)) adjustSize();
  if (own_place_) {
    CentreDialogOnParent(this, own_place_[0], own_place_[1]);
  } else if (form_.place_slot >= 0) {
    PlaceDialog(this, form_.place_slot, 1);
  }
}

// Called by accept and reject before the window closes. With an own place the slot is left alone,
// even when that place is not to be remembered.
void FormDialog::remember_place() {
  if (own_place_) {
    if (remember_own_place_) {
      own_place_[0] = pos().x();
      own_place_[1] = pos().y();
    }
  } else if (form_.place_slot >= 0) {
    PlaceDialog(this, form_.place_slot, 0);
  }
}

void FormDialog::press(int id) {
  const DialogControl* c = form_.controls;
  // Stops at the matching row, at the end row with id 0, or at once when the form has no table;
  // the last two are ignored.
  for (; c && c->id != 0 && c->id != id; ++c) {}
  if (!c || c->id == 0) return;
  switch (c->kind) {
    case ControlKind::OK: accept(); break;
    case ControlKind::CANCEL: reject(); break;
    case ControlKind::HELP: RequestHelp(); break;
    case ControlKind::BUTTON:
    case ControlKind::LIST:
      if (on_button) on_button(*this, id);
      break;
    default: break;
  }
}

void FormDialog::changed(int id) {
  if (on_change) on_change(*this, id);
}

void FormDialog::fit_title() {
  // A title bar cuts a title wider than its window in the middle ("Obje...
  // name"): the dialog is at least as wide as its whole title, with room for
  // the bar's buttons.  The title bar's font is taken as a fifth larger than
  // the dialog's.
  // A dialog that places its controls itself keeps its size.
  if (layout() != grid_ || grid_->count() == 0) return;
  // A title 200 pixels wide asks for 200 * 6 / 5 + 120 = 360.
  const int wanted = fontMetrics().horizontalAdvance(windowTitle()) * 6 / 5 + kTitleBarButtons;
  setMinimumWidth(std::max(minimumWidth(), wanted));
  if (width() < wanted) resize(wanted, height());
}

// Returns while the dialog is still open, so the caller has to keep it alive. No script is asked
// and HelpTopic is not set; on_ok and the remembered place work as in run, through accept and
// reject.
void FormDialog::show_modeless() {
  OnInitDialog();
  fit_title();
  setModal(false);
  show();
}

void FormDialog::accept() {
  // on_ok can refuse the entries by returning false. The dialog then stays open, and since ended_
  // stays false, run asks a script again.
  if (on_ok && !on_ok(*this)) return;
  remember_place();
  ended_ = accepted_ = true;
  QDialog::accept();
}

// The Escape key and closing the window also arrive here through QDialog, so they remember the
// place as the Cancel button does. Unlike accept, nothing can refuse it.
void FormDialog::reject() {
  remember_place();
  ended_ = true;
  accepted_ = false;
  QDialog::reject();
}

void FormDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 &&
      !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
    RequestHelp();
    return;
  }
  QDialog::keyPressEvent(event);
}

DialogRequest FormDialog::make_request() const {
  DialogRequest request;
  request.dialog = form_.topic ? form_.topic : "";
  request.prompt = windowTitle().toStdString();
  for (const DialogControl* c = form_.controls; c && c->id != 0; ++c) {
    DialogField field;
    field.id = c->id;
    field.kind = c->kind;
    field.text = text(c->id);
    QWidget* w = control(c->id);
    // False as well when a frame around the control is disabled or the control was not created.
    field.enabled = w && w->isEnabled();
    if (c->kind == ControlKind::CHECK || c->kind == ControlKind::RADIO) {
      field.value = check_state(c->id);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
      field.value = selection(c->id);
      for (int k = 0; k < list->count(); ++k) field.items.push_back(list->item(k)->text().toStdString());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      field.value = selection(c->id);
      for (int k = 0; k < combo->count(); ++k) field.items.push_back(combo->itemText(k).toStdString());
    }
    request.fields.push_back(std::move(field));
  }
  return request;
}

void FormDialog::apply_answer(const DialogAnswer& answer) {
  for (const DialogField& field : answer.fields) {
    QWidget* w = control(field.id);
    // What a user could not change, a script cannot change either.
    if (!w || !w->isEnabled()) continue;
    if (qobject_cast<QLineEdit*>(w)) {
      set_text(field.id, field.text);
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      // -1 means no value and leaves the box as it is; for a list or drop-down below, -1 clears
      // the choice.
      if (field.value >= 0) set_check_state(field.id, field.value);
    } else if (qobject_cast<QListWidget*>(w) || qobject_cast<QComboBox*>(w)) {
      set_selection(field.id, field.value);
    }
  }
  // Pressed after all fields are set, so that the handlers see the finished entries. Each button
  // is checked just before its press, because an earlier one may have disabled it.
  for (int id : answer.pressed) {
    QWidget* w = control(id);
    if (w && w->isEnabled()) press(id);
  }
}

// Runs the dialog to its end and returns IDOK or IDCANCEL. A window needs one round, since exec
// returns only when it has ended. A script whose OK is refused by on_ok gets a new request showing
// the current controls; after eight refusals the result is IDCANCEL without reject having run.
int FormDialog::run() {
  const char* saved_topic = HelpTopic;
  if (form_.topic) HelpTopic = form_.topic;
  OnInitDialog();
  fit_title();
  bool shown = false;
  auto show = [&](const DialogRequest&) {
    // Set only when run_dialog really opens the window, which tells its answer from a script's.
    shown = true;
    DialogAnswer answer;
    answer.ok = exec() == QDialog::Accepted;
    return answer;
  };
  int outcome = IDCANCEL;
  for (int round = 0; round < kScriptRounds; ++round) {
    // Cleared each round, so that only an ending caused by this round's answer counts.
    ended_ = false;
    const DialogAnswer answer = run_dialog(make_request(), show);
    if (shown) {
      outcome = answer.ok ? IDOK : IDCANCEL;
      break;
    }
    // A script: its changes, its button presses, then its ending button.
    apply_answer(answer);
    // A pressed button may have ended the dialog already.
    if (!ended_) {
      if (answer.ok) {
        accept();
      } else {
        reject();
      }
    }
    if (ended_) {
      outcome = accepted_ ? IDOK : IDCANCEL;
      break;
    }
  }
  HelpTopic = saved_topic;
  return outcome;
}

// ---------------------------------------------------------------- string entry

namespace {

constexpr int kEntryPrompt = 351;
constexpr int kEntryField = 107;

// The prompt spans both columns of row 0, the entry those of row 1, and OK and Cancel share row 2;
// the row with id 0 ends the table.
constexpr DialogControl EDIT_DIALOG_CONTROLS[] = {
    {kEntryPrompt, ControlKind::LABEL, 0, 0, 2, 0},
    {kEntryField, ControlKind::EDIT, 1, 0, 2, 0},
    {IDOK, ControlKind::OK, 2, 0, 1, 0},
    {IDCANCEL, ControlKind::CANCEL, 2, 1, 1, 0},
    {0, ControlKind::LABEL, 0, 0, 0, 0},
};

DialogForm edit_dialog_form() {
  DialogForm form;
  form.caption = MESSAGE_BOX_TITLE;
  form.controls = EDIT_DIALOG_CONTROLS;
  return form;
}
const DialogForm EDIT_DIALOG_FORM = edit_dialog_form();

// The string entry's place for the rest of the run.
int edit_dialog_place[2] = {-1, 0};

}  // namespace

TextEntryDialog::TextEntryDialog(QWidget* parent) : FormDialog(EDIT_DIALOG_FORM, parent) {
  // The first entry finds x at -1 and is centred, which fills the shared place; later ones open
  // there. Moving the window is not remembered, because of the false.
  use_own_place(edit_dialog_place, false);
  // Black on light grey, also when the chart's colours are for night use.
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kEntryBackground);
  colours.setColor(QPalette::WindowText, kEntryText);
  setPalette(colours);
  // Takes the text over while the dialog is still up, so the caller can read entered after run.
  // After a cancel, entered still holds the text offered at the start.
  on_ok = [this](FormDialog&) {
    entered = text(kEntryField);
    return true;
  };
}

void TextEntryDialog::OnInitDialog() {
  // Both texts go in before the base class fits the size, so that a long prompt is measured with
  // them.
  set_text(kEntryPrompt, prompt);
  set_text(kEntryField, entered);
  FormDialog::OnInitDialog();
  // Titled by the item that asks, so that the question is known by it.
  setWindowTitle(QString::fromStdString(dialog_caption()));
  // The text offered from the last question is selected, so that typing
  // replaces it and the arrow keys keep it for changing.
  if (auto* field = qobject_cast<QLineEdit*>(control(kEntryField))) {
    field->selectAll();
    field->setFocus();
  }
}

DialogRequest TextEntryDialog::make_request() const {
  DialogRequest request = FormDialog::make_request();
  // The topic is the one set by whoever asked, so that a script can tell one question from another
  // though they share this form.
  request.dialog = HelpTopic ? HelpTopic : "";
  request.prompt = prompt;
  request.text = text(kEntryField);
  return request;
}

void TextEntryDialog::apply_answer(const DialogAnswer& answer) {
  // A script answers the entry with its text.
  set_text(kEntryField, answer.text);
  FormDialog::apply_answer(answer);
}
