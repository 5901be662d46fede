#include "ui/view/keys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/files/codepage.h"
#include "platform/system/keyboard.h"
#include "ui/window/posted_commands.h"
#include "ui/view/chart_view.h"

std::array<bool, 26> MenuMnemonics = {};

namespace {

// A run of Qt keys with consecutive virtual-key codes: first_key .. last_key
// become first_code onwards.  A single key is a run of one.
struct KeyRun {
  int first_key;
  int last_key;
  int first_code;
};

constexpr KeyRun single(Qt::Key key, int code) { return {key, key, code}; }

// Keys of the numeric keypad (the event carries the keypad modifier); a
// keypad key that is not here (the arrows and the like without Num Lock)
// has the code of the main keyboard's key.
constexpr KeyRun KEYPAD_KEYS[] = {
    {Qt::Key_0, Qt::Key_9, 0x60}, single(Qt::Key_Asterisk, 0x6A), single(Qt::Key_Plus, 0x6B),
    single(Qt::Key_Minus, 0x6D),  single(Qt::Key_Period, 0x6E),   single(Qt::Key_Comma, 0x6E),
    single(Qt::Key_Slash, 0x6F),  single(Qt::Key_Enter, 0x0D),
};

// Every other key.  Punctuation is given for a US keyboard in both its
// plain and its shifted character, because Qt names the character typed and
// the virtual key names the key.
constexpr KeyRun MAIN_KEYS[] = {
    {Qt::Key_A, Qt::Key_Z, 0x41},       {Qt::Key_0, Qt::Key_9, 0x30},      {Qt::Key_F1, Qt::Key_F24, 0x70},
    single(Qt::Key_Cancel, 0x03),       single(Qt::Key_Backspace, 0x08),   single(Qt::Key_Tab, 0x09),
    single(Qt::Key_Backtab, 0x09),      single(Qt::Key_Clear, 0x0C),       single(Qt::Key_Return, 0x0D),
    single(Qt::Key_Enter, 0x0D),        single(Qt::Key_Shift, 0x10),       single(Qt::Key_Control, 0x11),
    single(Qt::Key_Alt, 0x12),          single(Qt::Key_AltGr, 0x12),       single(Qt::Key_Pause, 0x13),
    single(Qt::Key_CapsLock, 0x14),     single(Qt::Key_Escape, 0x1B),      single(Qt::Key_Space, 0x20),
    single(Qt::Key_PageUp, 0x21),       single(Qt::Key_PageDown, 0x22),    single(Qt::Key_End, 0x23),
    single(Qt::Key_Home, 0x24),         single(Qt::Key_Left, 0x25),        single(Qt::Key_Up, 0x26),
    single(Qt::Key_Right, 0x27),        single(Qt::Key_Down, 0x28),        single(Qt::Key_Select, 0x29),
    single(Qt::Key_Printer, 0x2A),      single(Qt::Key_Execute, 0x2B),     single(Qt::Key_Print, 0x2C),
    single(Qt::Key_SysReq, 0x2C),       single(Qt::Key_Insert, 0x2D),      single(Qt::Key_Delete, 0x2E),
    single(Qt::Key_Help, 0x2F),         single(Qt::Key_ParenRight, 0x30),  single(Qt::Key_Exclam, 0x31),
    single(Qt::Key_At, 0x32),           single(Qt::Key_NumberSign, 0x33),  single(Qt::Key_Dollar, 0x34),
    single(Qt::Key_Percent, 0x35),      single(Qt::Key_AsciiCircum, 0x36), single(Qt::Key_Ampersand, 0x37),
    single(Qt::Key_Asterisk, 0x38),     single(Qt::Key_ParenLeft, 0x39),   single(Qt::Key_Meta, 0x5B),
    single(Qt::Key_Super_L, 0x5B),      single(Qt::Key_Super_R, 0x5C),     single(Qt::Key_Menu, 0x5D),
    single(Qt::Key_Sleep, 0x5F),        single(Qt::Key_NumLock, 0x90),     single(Qt::Key_ScrollLock, 0x91),
    single(Qt::Key_Semicolon, 0xBA),    single(Qt::Key_Colon, 0xBA),       single(Qt::Key_Equal, 0xBB),
    single(Qt::Key_Plus, 0xBB),         single(Qt::Key_Comma, 0xBC),       single(Qt::Key_Less, 0xBC),
    single(Qt::Key_Minus, 0xBD),        single(Qt::Key_Underscore, 0xBD),  single(Qt::Key_Period, 0xBE),
    single(Qt::Key_Greater, 0xBE),      single(Qt::Key_Slash, 0xBF),       single(Qt::Key_Question, 0xBF),
    single(Qt::Key_QuoteLeft, 0xC0),    single(Qt::Key_AsciiTilde, 0xC0),  single(Qt::Key_BracketLeft, 0xDB),
    single(Qt::Key_BraceLeft, 0xDB),    single(Qt::Key_Backslash, 0xDC),   single(Qt::Key_Bar, 0xDC),
    single(Qt::Key_BracketRight, 0xDD), single(Qt::Key_BraceRight, 0xDD),  single(Qt::Key_Apostrophe, 0xDE),
    single(Qt::Key_QuoteDbl, 0xDE),
};

template <size_t N>
int code_in(const KeyRun (&table)[N], int key) {
  for (const KeyRun& run : table) {
    if (key >= run.first_key && key <= run.last_key) return run.first_code + (key - run.first_key);
  }
  return 0;
}

// ---------------------------------------------------------------- key state

// A key event held back during a reading and delivered after it; its state
// change was recorded when it first came.
class HeldKeyEvent final : public QKeyEvent {
 public:
  explicit HeldKeyEvent(const QKeyEvent& event) : QKeyEvent(event) {}
};

// Readings closer together than this deliver no new input: a drawing polls
// far more often than keys can be pressed.
constexpr auto kDeliveryInterval = std::chrono::milliseconds(20);

class KeyStateTracker final : public QObject {
 public:
  uint16_t read(int key) {
    deliver_waiting_input();
    if (key < 0 || key >= static_cast<int>(state_.size())) return 0;
    const uint16_t bits = state_[static_cast<size_t>(key)];
    state_[static_cast<size_t>(key)] &= static_cast<uint16_t>(~platform::KEY_PRESSED_SINCE_LAST);
    return bits;
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    const QEvent::Type type = event->type();
    switch (type) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!dynamic_cast<HeldKeyEvent*>(key)) record(*key);
        if (delivering_) {
          hold(receiver, new HeldKeyEvent(*key));
          return true;
        }
        return false;
      }
      case QEvent::ApplicationDeactivate:
        // Keys released in another program's window send nothing here.
        for (uint16_t& bits : state_) bits &= static_cast<uint16_t>(~platform::KEY_DOWN);
        return false;
      default: break;
    }
    if (!delivering_) return false;
    switch (type) {
      case QEvent::ShortcutOverride:
        // No shortcut runs inside a drawing: the key comes as a key press,
        // which is held.
        event->accept();
        return true;
      case QEvent::MouseMove:
      case QEvent::HoverMove: return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::Close:
      // No paint inside a drawing: it would copy the half-drawn chart to
      // the screen (a whole window's worth), and the drawing ends with a
      // paint of its own.  A widget's deferred update only asks for the
      // request, which waits.
      case QEvent::UpdateRequest:
      case QEvent::Expose: hold(receiver, event->clone()); return true;
      default: break;
    }
    if (type == CommandEvent::type_id() || type == drawing_pass_event_type() || type == outside_drawing_event_type()) {
      hold(receiver, event->clone());
      return true;
    }
    return false;
  }

 private:
  void record(const QKeyEvent& event) {
    const int key = virtual_key_of(&event);
    if (key <= 0 || key >= static_cast<int>(state_.size())) return;
    uint16_t& bits = state_[static_cast<size_t>(key)];
    if (event.type() == QEvent::KeyPress) {
      // A press that a modal dialog takes (Esc closing it) is the dialog's:
      // held down still as the drawing after the dialog starts, it would
      // stop that drawing at once and leave the chart empty.
      bits = QApplication::activeModalWidget() ? platform::KEY_DOWN
                                                : platform::KEY_DOWN | platform::KEY_PRESSED_SINCE_LAST;
    } else if (!event.isAutoRepeat()) {
      bits &= static_cast<uint16_t>(~platform::KEY_DOWN);
    }
  }

  void hold(QObject* receiver, QEvent* copy) { held_.emplace_back(receiver, copy); }

  // Lets the event loop deliver what waits (input among it), holding back
  // what would run the program's own work, then posts the held events again
  // in their order.
  void deliver_waiting_input() {
    // A drawing reads the keys thousands of times: the clock is asked at
    // every kReadsPerClock-th reading only (a few microseconds apart).
    if (reads_since_clock_++ % kReadsPerClock != 0) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (delivering_ || !app || QThread::currentThread() != app->thread()) return;
    const auto now = std::chrono::steady_clock::now();
    if (delivered_once_ && now - last_delivery_ < kDeliveryInterval) return;
    delivered_once_ = true;
    last_delivery_ = now;
    delivering_ = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    delivering_ = false;
    std::vector<std::pair<QPointer<QObject>, QEvent*>> held;
    held.swap(held_);
    for (auto& [receiver, copy] : held) {
      if (receiver) {
        QCoreApplication::postEvent(receiver, copy);
      } else {
        delete copy;
      }
    }
  }

  static constexpr unsigned kReadsPerClock = 16;
  std::array<uint16_t, 256> state_ = {};
  unsigned reads_since_clock_ = 0;
  bool delivering_ = false;
  bool delivered_once_ = false;
  std::chrono::steady_clock::time_point last_delivery_;
  std::vector<std::pair<QPointer<QObject>, QEvent*>> held_;
};

std::unique_ptr<KeyStateTracker>& tracker() {
  static std::unique_ptr<KeyStateTracker> installed;
  return installed;
}

}  // namespace

int virtual_key_of(const QKeyEvent* event) {
  const int key = event->key();
  if (event->modifiers() & Qt::KeypadModifier) {
    if (const int code = code_in(KEYPAD_KEYS, key)) return code;
  }
  return code_in(MAIN_KEYS, key);
}

HotkeyPress hotkey_press_of(const QKeyEvent* event) {
  HotkeyPress press;
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  press.virtual_key = virtual_key_of(event);
  press.shift = modifiers & Qt::ShiftModifier;
  press.control = modifiers & Qt::ControlModifier;
  // Alt with Ctrl (AltGr among them) types like a plain key.
  press.system = !press.control && ((modifiers & Qt::AltModifier) || press.virtual_key == VK_F10);
  const QString text = event->text();
  // Delete types nothing; its text would be the DEL character.
  if (text.size() == 1 && event->key() != Qt::Key_Delete) {
    const int byte = platform::unicode_to_byte(platform::CodePage::Ansi1252, text.at(0).unicode());
    if (byte > 0) press.character = byte;
  }
  return press;
}

bool is_menu_mnemonic(int c) {
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  return c >= 'A' && c <= 'Z' && MenuMnemonics[static_cast<size_t>(c - 'A')];
}

void install_key_state_reader() {
  if (tracker()) return;
  tracker() = std::make_unique<KeyStateTracker>();
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(tracker().get());
  platform::set_key_state_reader([](int key) { return tracker() ? tracker()->read(key) : uint16_t{0}; });
}

void remove_key_state_reader() {
  if (!tracker()) return;
  platform::set_key_state_reader(nullptr);
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(tracker().get());
  tracker().reset();
}

QEvent::Type outside_drawing_event_type() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}
