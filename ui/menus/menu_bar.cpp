#include "ui/menus/menu_bar.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/chart/chart_table.h"
#include "engine/pipeline/handle_interface.h"
#include "engine/commands/command_table.h"
#include "engine/commands/menu_labels.h"
#include "engine/files/data_files.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"
#include "platform/files/paths.h"
#include "ui/window/dispatch_services.h"
#include "ui/window/posted_commands.h"
#include "ui/forms/dialog_services.h"
#include "ui/forms/message_box.h"
#include "ui/menus/menu_files.h"
#include "ui/view/chart_view.h"
#include "ui/view/keys.h"
#include "ui/window/shell_services.h"
#include "ui/window/window_state.h"

// texts: 6, 7, 15, 16, 67, 68, 128, 209-212, 221, 744, 3042, 809, 813, 814, 818-821, 956, 962, 1062-1064
// texts: 1066, 1087, 1150, 1189, 1246, 1264-1266, 1269, 1270, 1278, 1279, 1286, 1325, 1338-1340, 1342
// texts: 1344, 1345, 1406, 1458-1461, 91, 114-116, 1124, 1633-1636
const CommandTextPair COMMAND_TEXT_PAIRS[COMMAND_TEXT_PAIR_COUNT + 1] = {
    {1, 809},     {2, 813},     {3, 814},     {8, 819},     {9, 820},     {10, 821},    {12, 818},    {107, 3042},
    {144, 67},    {145, 68},    {181, 221},   {188, 209},   {189, 210},   {190, 211},   {191, 212},   {2027, 1066},
    {2036, 1062}, {2049, 1063}, {2055, 1064}, {2066, 1087}, {2071, 744},  {2095, 1150}, {2139, 1264}, {2140, 1265},
    {2141, 1266}, {2142, 1270}, {2143, 1269}, {2144, 1279}, {2145, 1278}, {2155, 1286}, {2312, 1339}, {2413, 1458},
    {2414, 1459}, {2411, 1460}, {2415, 1461}, {32769, 7},   {32770, 6},   {32771, 956}, {57607, 15},  {57609, 962},
    {57606, 128}, {57665, 16},  {2118, 1189}, {2087, 1246}, {2179, 1325}, {2182, 1338}, {2310, 1342}, {2311, 1340},
    {2316, 1345}, {2317, 1344}, {2363, 1406},
    // The items that show the site, its height, the chart's rotation and the
    // geocentric check: their texts carry the value, or the tick, only
    // through the label the engine builds.
    {101, 114},   {102, 115},   {103, 116},   {2038, 91},   {2160, 1124},
    // Zoom by two and five levels: grey at the level they would pass.
    {2270, 1636}, {2273, 1635}, {2277, 1633}, {2280, 1634}, {0, 0},
};

namespace {

constexpr const char* kToolbarFile = "text\\toolbar.dat";
constexpr const char* kFirstPack = "text\\bitmaps.lmp";
constexpr const char* kSecondPack = "text\\bitmap2.lmp";
constexpr char kEarthMapLetter = 'g';
constexpr char kNormalLetter = 'u';
constexpr int kNightBit = 2;
constexpr const char* kCommandProperty = "zorva_command";
constexpr const char* kColumnBreakProperty = "zorva_column_break";

// The toolbar bitmap cache: a list looked up by exact name.
struct BitmapEntry {
  std::unique_ptr<BitmapEntry> next;
  std::string name;
  std::unique_ptr<QPixmap> bitmap;  // null: the picture could not be had
};
std::unique_ptr<BitmapEntry> bitmap_cache;

bool earth_map_mode() { return chart_param_int(FIRST_CHART_HANDLE, PARAM_EARTH_MAP) > 0; }

QAction* add_command(QMenu* menu, int id, const std::string& label) {
  QAction* action = menu->addAction(QString::fromStdString(label));
  action->setProperty(kCommandProperty, id);
  return action;
}

// Opens the picture file of a '!' bitmap for ToolbarMode m, trying the
// places of the mode in turn; size receives the bitmap's size in a pack (0:
// the whole file).
std::FILE* open_set_bitmap(const std::string& rest, int mode, long* size) {
  *size = 0;
  if (mode == 2) {
    if (std::FILE* file = platform::open_file("toolbar2\\" + rest, "rb")) return file;
    if (std::FILE* pack = open_data_file(kSecondPack, "rb")) {
      const long offset = FindInBitmapPack(pack, rest.c_str(), size);
      if (*size > 0 && std::fseek(pack, offset, SEEK_SET) == 0) return pack;
      std::fclose(pack);
    }
    mode = 1;
  }
  if (mode == 1) {
    if (std::FILE* file = platform::open_file(rest, "rb")) return file;
    if (std::FILE* pack = open_data_file(kFirstPack, "rb")) {
      const long offset = FindInBitmapPack(pack, rest.c_str(), size);
      if (*size > 0 && std::fseek(pack, offset, SEEK_SET) == 0) return pack;
      std::fclose(pack);
    }
  }
  *size = 0;
  return nullptr;
}

}  // namespace

int LoadDibBitmap(std::FILE* file, QPixmap* bitmap, long size) {
  std::string bytes;
  if (!read_bitmap_bytes(file, size, bytes)) return 0;
  // Without chart 0 (a failed read gives -1) the picture keeps its colours.
  const int32_t colour_mode = chart_param_int(FIRST_CHART_HANDLE, PARAM_COLOUR_MODE);
  const bool night = colour_mode > 0 && (colour_mode & kNightBit) != 0;
  const QImage image = decode_toolbar_bitmap(bytes, night);
  if (image.isNull()) return 0;
  *bitmap = QPixmap::fromImage(image);
  return bitmap->isNull() ? 0 : 1;
}

QPixmap* LoadToolbarBitmap(const char* name) {
  if (!name) {
    // Unlinked one at a time: a long list must not recurse its way down.
    while (bitmap_cache) bitmap_cache = std::move(bitmap_cache->next);
    return nullptr;
  }
  for (BitmapEntry* entry = bitmap_cache.get(); entry; entry = entry->next.get()) {
    if (entry->name == name) return entry->bitmap.get();
  }
  auto entry = std::make_unique<BitmapEntry>();
  entry->name = name;
  std::FILE* file = nullptr;
  long size = 0;
  if (name[0] == '$') {
    file = open_data_file(std::string("text\\") + (name + 1), "rb");
  } else if (name[0] == '!') {
    file = open_set_bitmap(name + 1, ToolbarMode, &size);
  }
  if (file) {
    auto bitmap = std::make_unique<QPixmap>();
    if (LoadDibBitmap(file, bitmap.get(), size)) {
      entry->bitmap = std::move(bitmap);
    } else {
      debug_log("toolbar bitmap %s cannot be read\n", name);
    }
    std::fclose(file);
  }
  entry->next = std::move(bitmap_cache);
  bitmap_cache = std::move(entry);
  return bitmap_cache->bitmap.get();
}

int BuildMenuBar(QMenuBar* menu) {
  if (MenuFileName.size() > MENU_LETTER_INDEX) {
    char& letter = MenuFileName[MENU_LETTER_INDEX];
    if (letter == kNormalLetter || letter == kEarthMapLetter)
      letter = earth_map_mode() ? kEarthMapLetter : kNormalLetter;
  }
  std::FILE* file = open_data_file("text\\" + MenuFileName, "rb");
  if (!file) {
    debug_log("the menu file %s cannot be opened\n", MenuFileName.c_str());
    return -3;
  }
  MenuMnemonics = {};
  MenuFileSource source;
  source.text = [](int n) {
    const char* text = guarded_get_text_ptr(n);
    std::string label = text ? text : "";
    choose_text_variant(label, TEXT_VARIANT);
    return label;
  };
  source.language_present = [](int letter) {
    std::FILE* language = platform::open_file(language_file_name(letter), "rb");
    if (!language) return false;
    std::fclose(language);
    return true;
  };
  const std::vector<MenuEntry> entries = read_menu_file(file, source);
  std::fclose(file);

  // The open pull-downs; the bottom one stands for the menu bar.
  std::vector<QMenu*> open;
  QMenu* first_pull_down = nullptr;
  for (const MenuEntry& entry : entries) {
    switch (entry.kind) {
      case MENU_OPEN: open.push_back(new QMenu(menu)); break;
      case MENU_CLOSE: {
        QMenu* closed = open.back();
        open.pop_back();
        std::string title = entry.label;
        if (open.empty()) {
          title = shorten_menu_title(title, MenuTitleLength, MenuMnemonics.data());
          closed->setTitle(QString::fromStdString(title));
          menu->addMenu(closed);
          if (!first_pull_down) first_pull_down = closed;
        } else {
          closed->setTitle(QString::fromStdString(title));
          open.back()->addMenu(closed);
        }
        break;
      }
      case MENU_SEPARATOR:
        if (!open.empty()) open.back()->addSeparator();
        break;
      case MENU_RENAME_FIRST:
        if (first_pull_down) first_pull_down->setTitle(QString::fromStdString(entry.label));
        break;
      case MENU_COMMAND:
        if (open.empty()) {
          // An item on the menu bar itself.
          QAction* action = menu->addAction(QString::fromStdString(entry.label));
          action->setProperty(kCommandProperty, entry.id);
          break;
        }
        // A pull-down has no columns here: a new column starts after a
        // separator.
        if (entry.column_break && !open.back()->actions().isEmpty()) open.back()->addSeparator();
        add_command(open.back(), entry.id, entry.label)->setProperty(kColumnBreakProperty, entry.column_break);
        break;
    }
  }
  return 0;
}

int AppendToolbarItems(QMenuBar* menu) {
  std::FILE* file = open_data_file(kToolbarFile, "rb");
  if (!file) return 0;
  const std::vector<ToolbarButton> buttons = read_toolbar_file(file, earth_map_mode());
  std::fclose(file);
  for (const ToolbarButton& button : buttons) {
    QPixmap* bitmap = LoadToolbarBitmap(button.bitmap.c_str());
    if (!bitmap) continue;
    QAction* action = menu->addAction(QIcon(*bitmap), QString());
    action->setProperty(kCommandProperty, button.id);
    action->setEnabled(true);
  }
  return 0;
}

bool second_toolbar_set_installed() {
  if (platform::path_exists("toolbar2")) return true;
  std::FILE* pack = open_data_file(kSecondPack, "rb");
  if (!pack) return false;
  std::fclose(pack);
  return true;
}

namespace {

// The pull-down items of the menu bar by command, in the order a walk of
// its menus meets them, so that a command's title is found without walking
// every menu at every command.  The index is made again when the bar is
// another one, or when an item or a menu has come or gone in a menu the
// index was made from.
class MenuItemIndex final : public QObject {
 public:
  const QList<QPointer<QAction>>* items_of(QMenuBar* bar, int id) {
    if (bar != bar_ || stale_) rebuild(bar);
    const auto found = items_.constFind(id);
    return found == items_.constEnd() ? nullptr : &found.value();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ActionAdded:
      case QEvent::ActionRemoved:
      case QEvent::ChildAdded:
      case QEvent::ChildRemoved: stale_ = true; break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void rebuild(QMenuBar* bar) {
    for (const QPointer<QObject>& watched : watched_) {
      if (watched) watched->removeEventFilter(this);
    }
    watched_.clear();
    items_.clear();
    bar_ = bar;
    stale_ = false;
    if (!bar) return;
    bar->installEventFilter(this);
    watched_.push_back(bar);
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
      menu->installEventFilter(this);
      watched_.push_back(menu);
      for (QAction* action : menu->actions()) {
        if (action->menu()) continue;
        const int id = menu_item_command(action);
        if (id != 0) items_[id].push_back(action);
      }
    }
  }

  QPointer<QMenuBar> bar_;
  bool stale_ = true;
  QHash<int, QList<QPointer<QAction>>> items_;
  std::vector<QPointer<QObject>> watched_;
};

// Made once and never destroyed: as a static its destructor would run at
// exit, after the application object is gone.
MenuItemIndex& menu_item_index() {
  static MenuItemIndex* const index = new MenuItemIndex;
  return *index;
}

}  // namespace

QString command_title(int id) {
  QMainWindow* frame = SHELL.main_frame();
  QMenuBar* bar = frame ? frame->menuBar() : nullptr;
  if (bar && id != 0) {
    if (const QList<QPointer<QAction>>* items = menu_item_index().items_of(bar, id)) {
      for (const QPointer<QAction>& action : *items) {
        // Labels change as menus open: the title is read now.
        if (!action || action->menu() || menu_item_command(action) != id) continue;
        QString title = action->text();
        title.remove('&');
        if (const qsizetype tab = title.indexOf('\t'); tab >= 0) title.truncate(tab);
        while (!title.isEmpty() && (title.back() == '.' || title.back() == ' ' || title.back() == ':')) title.chop(1);
        if (!title.isEmpty()) return title;
      }
    }
  }
  return QString::fromLatin1(MESSAGE_BOX_TITLE);
}

int menu_item_command(const QAction* action) {
  const QVariant id = action->property(kCommandProperty);
  return id.isValid() ? id.toInt() : 0;
}

int command_label_text(int id) {
  int t = -1;
  for (const FlagToggleRow* row = FLAG_TOGGLE_TABLE; row->command >= 0; ++row) {
    if (row->command == id && row->label >= 0) t = row->label;
  }
  // A row of the command table whose item shows a state names its text; a
  // range row's texts count up with its ids (the layers 740 to 755, the
  // projections from 1091, ...).
  if (const CommandRow* row = command_row(id); row && row->label.rule) t = row->label.text + (id - row->first);
  for (const CommandTextPair* pair = COMMAND_TEXT_PAIRS; pair->command != 0; ++pair) {
    if (pair->command == id) t = pair->text;
  }
  return t;
}

int GetCommandText(int h, int id, std::string& out) {
  out.clear();
  const int t = command_label_text(id);
  if (t < 0) return -1;
  char label[MENU_LABEL_SIZE] = {};
  if (menu_item_label(h, label, t) != 0) return -1;
  out = label;
  return 0;
}

void OnInitMenuPopup(const CChartView* view, QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    action->setEnabled(true);
    if (action->menu()) continue;
    std::string label;
    if (!view || GetCommandText(view->chart(), menu_item_command(action), label) != 0) continue;
    size_t at = 0;
    const bool grey = at < label.size() && label[at] == MENU_GREY_MARK;
    if (grey) ++at;
    const bool ticked = at < label.size() && label[at] == MENU_TICK_MARK;
    if (ticked) ++at;
    action->setEnabled(!grey);
    // A language whose file is not installed is no choice: its item is not
    // shown at all.
    const CommandRow* row = command_row(menu_item_command(action));
    action->setVisible(!(grey && row && row->executor == ACTION_LANGUAGE && row->label.arg > ' ' &&
                         !language_file_installed(row->label.arg)));
    action->setCheckable(ticked);
    action->setChecked(ticked);
    action->setText(QString::fromStdString(label.substr(at)));
  }
}

QAction* append_bar_command(QMainWindow* frame, QMenuBar* bar, int id, const QString& label) {
  QAction* action = bar->addAction(label);
  action->setProperty(kCommandProperty, id);
  QObject::connect(action, &QAction::triggered, frame, [frame, id] { post_command(frame, id); });
  return action;
}

void install_menu_bar(QMainWindow* frame, const CChartView* view, QMenuBar* bar) {
  frame->setMenuBar(bar);  // the old bar goes
  // Each item posts its command to the frame, as a menu pick would.
  auto connect_items = [frame](const QList<QAction*>& actions) {
    for (QAction* action : actions) {
      const int id = menu_item_command(action);
      if (id != 0) QObject::connect(action, &QAction::triggered, frame, [frame, id] { post_command(frame, id); });
    }
  };
  connect_items(bar->actions());
  for (QMenu* menu : bar->findChildren<QMenu*>()) {
    connect_items(menu->actions());
    QObject::connect(menu, &QMenu::aboutToShow, frame, [view, menu] { OnInitMenuPopup(view, menu); });
  }
}
