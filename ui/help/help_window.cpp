/*
 * Shows a help topic as a page with links in a modal dialog. show_help_topic builds the window and
 * on_init_dialog extracts the topic; draw_help_page then reads the page from a text file and
 * paints it into picture_, which paintEvent copies to the screen. A click runs the same page walk
 * in search mode, and the link it finds either runs a command and closes the window or goes to
 * follow_link, which menu commands and the Left key use too. New pages pass through show_page,
 * which keeps topic_, line_count_, top_line_, the scroll bar and history_ in step.
 */
#include "ui/help/help_window.h"

#include <QAction>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/chart/chart_parameters.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/drawing/palette.h"
#include "engine/files/settings.h"
#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/ui_services.h"
#include "engine/text/help_topics.h"
#include "engine/text/text_ids.h"
#include "platform/files/codepage.h"
#include "platform/system/process.h"
#include "ui/view/file_name_box.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/message_box.h"
#include "ui/help/help_markup.h"
#include "ui/view/chart_view.h"
#include "ui/window/shell_services.h"
#include "ui/window/window_state.h"

namespace {

constexpr const char* kPageFile = "temphelp.txt";
constexpr const char* kEditFile = "zorva.txt";
constexpr size_t kPageLineLimit = 300;
// The longest link text, in bytes, that draw_help_page hands back for a click, with any "//"
// command counted in.
constexpr size_t kLinkLimit = 179;
constexpr int kIndentPixels = 8;

// The window's menu commands, in the order of its menu.
constexpr int kCloseCommand = 1001;
constexpr int kPrintCommand = 1002;
constexpr int kSaveCommand = 1003;
constexpr int kContentsCommand = 1004;
constexpr int kUsingHelpCommand = 1005;
constexpr int kPreviousCommand = 1006;
constexpr int kEditCommand = 1007;
constexpr int kFirstMenuCommand = kCloseCommand;
// The ids run without gaps, so action k of the menu bar has id 1001 + k, which gives 7 items. A
// new command must keep the run unbroken and needs its label at the same position in the label
// text.
constexpr int kMenuItems = kEditCommand - kFirstMenuCommand + 1;

// Palette entries of the page.
constexpr int kTextColour = 15;
constexpr int kLinkColour = 8;
constexpr int kCommandLinkColour = 5;
// Colour modes 2, 3, 6 and 7 have this bit set.
constexpr int kNightBit = 2;

// The page background of colour modes 0 to 5 (0x00RRGGBB); later modes
// take white, or black with the night-vision bit.
constexpr uint32_t kBackgrounds[] = {0xFFFFFF, 0xFFFFFF, 0x000000, 0xFF0000, 0xFFFFFF, 0x000000};

// While set, it is called with the prepared window in place of the modal loop.
std::function<void(HelpWindow&)> window_hook;

// The copy takes one byte more than the text for its ending zero and belongs to the caller, who
// releases it with MEM_FREE. Null when the allocation gives nothing.
char* heap_copy(const std::string& text) {
  auto* copy = static_cast<char*>(MEM_ALLOC(static_cast<uint32_t>(text.size() + 1)));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Page text is code page 437, except information texts that are already
// UTF-8.
QString decode(const std::string& bytes) {
  // The conversion runs when its result is assigned to text, so hasError means something only
  // after that line. Stateless makes a sequence cut off at the end an error as well, which sends
  // the whole string to code page 437.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(QByteArray::fromStdString(bytes));
  if (!utf8.hasError()) return text;
  return QString::fromStdString(platform::decode_to_utf8(bytes, platform::CodePage::Oem437));
}

// Red is the low byte: 0x1900FF gives red 255, green 0 and blue 25.
QColor bgr(uint32_t colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

// A missing text becomes an empty string, so the callers can cut and compare it without a null
// check.
std::string text_of(int n) {
  const char* text = guarded_get_text_ptr(n);
  return text ? text : "";
}

void show_text(QWidget* owner, int n) {
  show_message_box(owner, MESSAGE_BOX_TITLE, QString::fromStdString(text_of(n)));
}

// The sizes are compared first because std::equal reads b as far as a reaches. The casts keep
// letters above 127 from reaching tolower as negative values, which it does not accept.
bool equal_ignoring_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The next page's topic: "!OBJ<n+1>", or each digit 0 to 8 among the first
// eight characters raised by one.
std::string next_topic(const std::string& topic) {
  // "!OBJ12" reads 12 behind the four-character prefix and gives "!OBJ13". Other topics go through
  // the digit loop below, where "page 1" becomes "page 2" and a 9 stays as it is.
  if (topic.rfind("!OBJ", 0) == 0) return "!OBJ" + std::to_string(std::atoi(topic.c_str() + 4) + 1);
  std::string next = topic;
  for (size_t k = 0; k < next.size() && k < 8; ++k) {
    if (next[k] >= '0' && next[k] <= '8') ++next[k];
  }
  return next;
}

}  // namespace

void set_help_window_hook(std::function<void(HelpWindow&)> hook) { window_hook = std::move(hook); }

// Returns -1 for a null topic, else the dialog's result, which stays 0 when the page has no lines
// and no hook is set. changed is only ever set to 1, so the caller clears it beforehand.
int show_help_topic(const char* topic, int h, int* changed) {
  if (!topic) return -1;
  HelpWindow dialog(topic, h);
  shell_services.set_dialog_colours(dialog.background_colour(), 0);
  dialog.on_init_dialog();
  int result = 0;
  if (window_hook) {
    window_hook(dialog);
    result = dialog.result();
  } else if (dialog.line_count() > 0) {
    result = dialog.exec();
  }
  if (dialog.changed() && changed) *changed = 1;
  // Undoes the page background given to the dialogs above; the colour mode is read again, since a
  // command link may have run meanwhile.
  SetDialogColorScheme(chart_param_int(h, PARAM_COLOUR_MODE));
  return result;
}

HelpWindow::HelpWindow(const char* topic, int h, QWidget* parent)
    : QDialog(parent), topic_(topic ? topic : ""), chart_(h) {
  // Held at 0 or more because background_colour uses it as a table index.
  colour_mode_ = std::max(0, static_cast<int>(chart_param_int(h, PARAM_COLOUR_MODE)));
  setSizeGripEnabled(true);
  menu_ = new QMenuBar(this);
  for (int k = 0; k < kMenuItems; ++k) {
    // The actions start without text; on_init_dialog fills in the labels from the language texts.
    QAction* action = menu_->addAction(QString());
    const int id = kFirstMenuCommand + k;
    connect(action, &QAction::triggered, this, [this, id] { on_command(id); });
  }
  scroll_ = new QScrollBar(Qt::Vertical, this);
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) { set_top_line(value); });
}

void HelpWindow::reset_scroll_bar() {
  // Without the blocker, setRange and setValue could signal valueChanged and enter set_top_line
  // again in the middle of an update.
  const QSignalBlocker quiet(scroll_);
  // The last position still fills the window: 100 lines at 30 a page scroll from 0 to 70. The page
  // step of 29 keeps one line in sight.
  scroll_->setRange(0, std::max(line_count_ - lines_per_page_, 0));
  scroll_->setPageStep(std::max(lines_per_page_ - 1, 1));
  scroll_->setValue(top_line_);
  const int bar = menu_->sizeHint().height();
  scroll_->setGeometry(width() - scroll_->sizeHint().width(), bar, scroll_->sizeHint().width(), client_height());
}

HelpWindow::~HelpWindow() { free_history(); }

void HelpWindow::free_history() {
  for (char*& entry : history_) {
    if (entry) MEM_FREE(entry);
    // Cleared so that a second call, from the destructor after on_init_dialog, does not free the
    // same text twice.
    entry = nullptr;
  }
}

std::string HelpWindow::history(int k) const {
  if (k < 0 || k >= HISTORY_SIZE || !history_[k]) return std::string();
  return history_[k];
}

uint32_t HelpWindow::background_colour() const {
  if (colour_mode_ < static_cast<int>(std::size(kBackgrounds))) return kBackgrounds[colour_mode_];
  // Modes past the table: 6 has the night bit and gives black, 8 lacks it and gives white.
  return (colour_mode_ & kNightBit) ? 0x000000 : 0xFFFFFF;
}

int HelpWindow::client_height() const { return std::max(1, height() - menu_->sizeHint().height()); }

void HelpWindow::on_init_dialog() {
  // A left or right edge of 0 counts as no kept place. The edges are QRect's inclusive ones, as
  // done stores them, so the size comes back unchanged.
  if (help_window_rect.left != 0 && help_window_rect.right != 0) {
    setGeometry(
        QRect(QPoint(help_window_rect.left, help_window_rect.top), QPoint(help_window_rect.right, help_window_rect.bottom)));
  } else {
    resize(600, 500);
  }
  // At least 1, because the next line and resizeEvent divide by it.
  line_height_ = std::max(1, QFontMetrics(font()).height());
  lines_per_page_ = std::max(1, client_height() / line_height_);
  line_count_ = 0;
  top_line_ = 0;
  free_history();

  setWindowTitle(QString::fromStdString(text_of(TEXT_HELP_CAPTION)));
  // One text holds the labels with '^' between them. When it has fewer labels than the menu has
  // items, the remaining items get an empty text.
  std::string labels = text_of(TEXT_HELP_MENU_LABELS);
  const QList<QAction*> actions = menu_->actions();
  for (int k = 0; k < kMenuItems && k < actions.size(); ++k) {
    const size_t end = labels.find('^');
    actions[k]->setText(QString::fromStdString(labels.substr(0, end)));
    labels = end == std::string::npos ? std::string() : labels.substr(end + 1);
  }

  line_count_ = guarded_extract_help_topic(topic_.c_str());
  if (line_count_ == 0) show_text(this, TEXT_NO_SUCH_HELP_TOPIC);
  reset_scroll_bar();
  // Entry 0 is the page on show and entry 1 the one before it, which is why update_menu looks at
  // entry 1.
  history_[0] = heap_copy(topic_);
  update_menu();
  draw_help_page(-1, -1, nullptr);
}

void HelpWindow::update_menu() {
  const QList<QAction*> actions = menu_->actions();
  if (actions.size() >= kMenuItems) actions[kPreviousCommand - kFirstMenuCommand]->setEnabled(history_[1] != nullptr);
}

void HelpWindow::done(int result) {
  // The place is stored by the first call only; paintEvent may call done again while the dialog is
  // closing.
  if (!destroyed_) {
    // The window's place is kept for the next opening.
    const QRect place = geometry();
    help_window_rect.left = place.left();
    help_window_rect.top = place.top();
    help_window_rect.right = place.right();
    help_window_rect.bottom = place.bottom();
    destroyed_ = true;
  }
  setResult(result);
  QDialog::done(result);
}

// Most commands become link texts, so that the menu and the links on a page share the code in
// follow_link.
void HelpWindow::on_command(int id) {
  switch (id) {
    case kCloseCommand: done(0); break;
    case kPrintCommand: follow_link("!r"); break;
    case kSaveCommand: follow_link("!s"); break;
    case kContentsCommand: follow_link("page 1"); break;
    case kUsingHelpCommand: follow_link("Using help"); break;
    case kPreviousCommand: follow_link("!p"); break;
    case kEditCommand: follow_link("!e"); break;
    default: break;
  }
}

// With link_out null the page is drawn into picture_ and x and y are unused. Otherwise nothing is
// drawn: the walk looks for a link under the point x, y of the picture, returns 1 and puts its
// text in link_out, or returns 0 and leaves it empty.
int HelpWindow::draw_help_page(int x, int y, std::string* link_out) {
  restore_start_directory();
  if (link_out) link_out->clear();
  const bool drawing = link_out == nullptr;
  const int width = std::max(1, this->width());
  const int height = client_height();
  if (drawing) {
    picture_ = QImage(width, height, QImage::Format_RGB32);
    picture_.fill(QColor::fromRgb(background_colour()));
  }
  std::FILE* page = std::fopen(kPageFile, "rb");
  if (!page) return 0;

  // The palette as the page uses it: dark text on a light page, or the
  // night colours.
  uint32_t palette[PALETTE_SIZE];
  // A copy, so that the changes for this page do not reach the shared display palette.
  std::copy(display_palette, display_palette + PALETTE_SIZE, palette);
  if (colour_mode_ & kNightBit) {
    palette[0] = 0x000000;
    palette[kLinkColour] = 0x1900FF;
  } else if (palette[0] < palette[kTextColour]) {
    // With entry 0 at 0x000000 and the text entry at 0xFFFFFF, the swap makes the text black.
    std::swap(palette[0], palette[kTextColour]);
  }

  QPainter painter;
  if (drawing) painter.begin(&picture_);
  const QFont normal = font();
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  bool fixed_on = false;
  QFontMetrics metrics(normal);
  QPoint pen_at(0, 0);

  int found = 0;
  // Page positions are taken wide: a long page or the numbers of its
  // figures may lie beyond an int once multiplied by the line height.
  long long running_y = -static_cast<long long>(line_height_) * top_line_;
  // Counts text lines only; figure lines are skipped before the count goes up.
  int index = 0;
  std::string line;
  // fgets takes at most 301 bytes at a time, so the rest of a longer line is handled as a line of
  // its own.
  char buffer[kPageLineLimit + 2];
  while (std::fgets(buffer, sizeof buffer, page)) {
    line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty() && line[0] == '@') {
      if (drawing) {
        const HelpFigure figure = read_help_figure(line, line_height_, top_line_, width, height);
        const QPoint at(figure.x, figure.y);
        painter.setPen(bgr(palette[kTextColour]));
        painter.setBrush(Qt::NoBrush);
        switch (figure.kind) {
          case 'm': pen_at = at; break;
          case 'l':
            painter.drawLine(pen_at, at);
            pen_at = at;
            break;
          case 'c': painter.drawEllipse(at, figure.r, figure.r); break;
          default: break;
        }
        if (figure.kind) running_y = figure.y;
      }
      continue;
    }
    size_t start = 0;
    if (!line.empty() && line[0] == '!') {
      // The switch lasts until the next line that starts with '!'. Lines scrolled off the top are
      // read for this reason too, as they decide the font of the lines below.
      fixed_on = !fixed_on;
      if (drawing) painter.setFont(fixed_on ? fixed : normal);
      metrics = QFontMetrics(fixed_on ? fixed : normal);
      start = 1;
    }
    int x_at = 0;
    while (start < line.size() && line[start] == ' ') {
      x_at += kIndentPixels;
      ++start;
    }
    const bool visible = index - top_line_ >= 0 && index - top_line_ < lines_per_page_;
    // Each '^' switches between plain and link text: "See ^Moon^ too" gives "See ", the link
    // "Moon" and " too". A link left open ends with its line.
    bool in_link = false;
    size_t at = start;
    while (visible && at <= line.size()) {
      const size_t end = std::min(line.find('^', at), line.size());
      const std::string segment = line.substr(at, end - at);
      // A link "Draw//abc" shows "Draw" only; the part from "//" on is the command for
      // on_left_button_down.
      const size_t command = in_link ? segment.find("//") : std::string::npos;
      const QString shown = decode(segment.substr(0, command));
      const int w = metrics.horizontalAdvance(shown);
      // When searching, the point must lie strictly inside the link's box, and the first link hit
      // is kept. Its text is returned with the command still attached.
      if (drawing) {
        const int colour = !in_link ? kTextColour : command != std::string::npos ? kCommandLinkColour : kLinkColour;
        painter.setPen(bgr(palette[colour]));
        const int top = clamp_to_picture(running_y, height);
        painter.drawText(x_at, top + metrics.ascent(), shown);
        if (in_link) painter.drawLine(x_at, top + line_height_ - 1, x_at + w, top + line_height_ - 1);
      } else if (in_link && !found && x > x_at && x < x_at + w && y > running_y && y < running_y + line_height_) {
        *link_out = segment.substr(0, kLinkLimit);
        found = 1;
      }
      x_at += w;
      if (end >= line.size()) break;
      in_link = !in_link;
      at = end + 1;
    }
    running_y += line_height_;
    ++index;
  }
  std::fclose(page);
  if (drawing) {
    painter.end();
    update();
  }
  return found;
}

void HelpWindow::paintEvent(QPaintEvent*) {
  update_menu();
  // A topic that gave no lines leaves nothing to show, so the window closes itself at its next
  // paint.
  if (line_count_ == 0) {
    done(0);
    return;
  }
  QPainter painter(this);
  painter.drawImage(0, menu_->sizeHint().height(), picture_);
}

void HelpWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // The picture is painted below the menu bar, so the menu's height is taken off to get picture
    // coordinates.
    on_left_button_down(event->position().toPoint() - QPoint(0, menu_->sizeHint().height()));
    event->accept();
    return;
  }
  QDialog::mousePressEvent(event);
}

void HelpWindow::on_left_button_down(const QPoint& point) {
  std::string link;
  if (!draw_help_page(point.x(), point.y(), &link)) return;
  const size_t command = link.find("//");
  if (command != std::string::npos) {
    run_command_string(chart_, link.c_str() + command + 2);
    changed_ = 1;
    done(0);
    return;
  }
  follow_link(link);
}

void HelpWindow::export_to(const char* path, int convert) {
  if (export_help_text(path, convert) != 0) show_text(this, TEXT_EXPORT_FAILED);
}

void HelpWindow::follow_link(const std::string& link) {
  std::string next_page = text_of(TEXT_NEXT_PAGE);
  // Drops the first 4 and the last 10 characters of the text: one of 20 characters leaves 6. A
  // text of 14 or fewer leaves none, and then only "!n" means the next page.
  next_page = next_page.size() > 14 ? next_page.substr(4, next_page.size() - 14) : std::string();

  std::string new_topic;
  // Only a '!' with a single letter is an action, in either case; a longer name such as "!OBJ5"
  // stays a topic.
  const bool action = link.size() == 2 && link[0] == '!' && std::isalpha(static_cast<unsigned char>(link[1]));
  const char kind = action ? static_cast<char>(std::tolower(static_cast<unsigned char>(link[1]))) : '\0';
  if (kind == 'p') {
    if (!history_[1]) return;
    // The name is copied before its history entry is freed.
    new_topic = history_[1];
    MEM_FREE(history_[0]);
    MEM_FREE(history_[1]);
    // Both the current page and the previous one leave the list, because show_page puts the latter
    // back in front: C, B, A becomes A here and B, A afterwards. The last two slots are cleared
    // since their texts now belong to the slots two places up.
    for (int k = 0; k + 2 < HISTORY_SIZE; ++k) history_[k] = history_[k + 2];
    history_[HISTORY_SIZE - 2] = nullptr;
    history_[HISTORY_SIZE - 1] = nullptr;
  } else if (kind == 'n' || (!next_page.empty() && equal_ignoring_case(link, next_page))) {
    new_topic = next_topic(topic_);
  } else if (kind == 'r') {
    // Printing: the page as plain text on the printer.
    const std::string printed = "zorvaprt.txt";
    std::remove(printed.c_str());
    if (export_help_text(printed.c_str(), 0) != 0) {
      show_text(this, TEXT_EXPORT_FAILED);
      return;
    }
    std::FILE* file = std::fopen(printed.c_str(), "rb");
    std::string text;
    if (file) {
      char buffer[512];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
      std::fclose(file);
    }
    // The text is in memory by now, so the file is gone even when the print dialog is cancelled.
    std::remove(printed.c_str());
    QPrinter* printer = shell_services.printer();
    if (!printer) return;
    QPrintDialog dialog(printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter painter(printer);
    const QFontMetrics metrics(painter.font());
    // drawText places the baseline at y, so the first row of a sheet starts one ascent down.
    int y = metrics.ascent();
    for (const QString& row : decode(text).split('\n')) {
      if (y > painter.viewport().height()) {
        printer->newPage();
        y = metrics.ascent();
      }
      painter.drawText(0, y, row);
      y += metrics.height();
    }
    return;
  } else if (kind == 's') {
    std::string name;
    ask_file_name(false, "", "*.*", name, nullptr);
    if (name.empty()) return;
    export_to(name.c_str(), 1);
    return;
  } else if (kind == 'e') {
    std::string editor = get_setting("EDITOR") ? get_setting("EDITOR") : "";
    int convert = 1;
    // A leading "d," is a switch, not part of the editor's name: "d,edit" starts "edit" and
    // exports with convert 0.
    if (editor.rfind("d,", 0) == 0) {
      convert = 0;
      editor = editor.substr(2);
    }
    std::remove(kEditFile);
    export_to(kEditFile, convert);
    // Started with the file as its one argument, never through a shell.
    if (!platform::open_in_editor(editor, kEditFile)) debug_log("The editor '%s' could not be started\n", editor.c_str());
    return;
  } else {
    new_topic = link;
  }
  show_page(new_topic);
}

void HelpWindow::show_page(const std::string& topic) {
  topic_ = topic;
  line_count_ = guarded_extract_help_topic(topic_.c_str());
  if (line_count_ == 0 && topic_.find("//") == std::string::npos) show_text(this, TEXT_NO_SUCH_HELP_TOPIC);
  top_line_ = 0;
  reset_scroll_bar();
  // Only a topic that was found enters the history. The oldest text is freed before the shift, and
  // the pointers then move down one slot, so each text keeps a single owner.
  if (line_count_ > 0) {
    if (history_[HISTORY_SIZE - 1]) MEM_FREE(history_[HISTORY_SIZE - 1]);
    for (int k = HISTORY_SIZE - 1; k > 0; --k) history_[k] = history_[k - 1];
    history_[0] = heap_copy(topic_);
  }
  update_menu();
  draw_help_page(-1, -1, nullptr);
}

void HelpWindow::set_top_line(int line) {
  line = std::min(line, line_count_ - lines_per_page_);
  // The lower limit comes second, because a page shorter than the window makes the upper limit
  // negative: 10 lines at 30 a page give -20, then 0.
  line = std::max(line, 0);
  if (line == top_line_) return;
  top_line_ = line;
  reset_scroll_bar();
  draw_help_page(-1, -1, nullptr);
}

void HelpWindow::on_key_down(int key) {
  switch (key) {
    case Qt::Key_PageUp: set_top_line(top_line_ - (lines_per_page_ - 1)); break;
    case Qt::Key_PageDown: set_top_line(top_line_ + (lines_per_page_ - 1)); break;
    case Qt::Key_Home: set_top_line(0); break;
    case Qt::Key_End: set_top_line(line_count_ - lines_per_page_); break;
    case Qt::Key_Up: set_top_line(top_line_ - 1); break;
    case Qt::Key_Down: set_top_line(top_line_ + 1); break;
    case Qt::Key_Left: follow_link("!p"); break;
    default: break;
  }
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Escape closes the dialog through QDialog. Other keys stop here, so Enter does not set off a
    // default action of the dialog.
    QDialog::keyPressEvent(event);
    return;
  }
  on_key_down(event->key());
  event->accept();
}

void HelpWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Guards the division while the font has not been measured yet.
  if (line_height_ > 0) lines_per_page_ = std::max(1, client_height() / line_height_);
  if (scroll_) reset_scroll_bar();
  if (line_count_ > 0) draw_help_page(-1, -1, nullptr);
}
