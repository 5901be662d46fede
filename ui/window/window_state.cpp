/*
 * Keeps the interface settings in globals and converts them to and from a fixed binary layout.
 * Encoding and decoding walk the fields in the same order, so a change to one needs the same
 * change in the other and in WINDOW_STATE_SIZE. Decoding assigns straight into the globals through
 * a bounded reader, so a short file leaves the fields behind its end alone; reset_window_state
 * gives those their defaults if it is called first.
 */
#include "ui/window/window_state.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "platform/files/atomic_file.h"
#include "platform/files/bytes.h"
#include "platform/files/paths.h"

std::string CommandLineText;
std::string MenuFileName = DEFAULT_MENU_FILE;
int DrawDirectFlag = 1;
uint8_t ToolbarMode = 1;
uint8_t MenuTitleLength = 0;
WindowRect HelpWindowRect = {};
std::array<DialogPlace, DIALOG_PLACE_COUNT> DialogPlaces = {};

namespace {

constexpr size_t kFontTailBytes = 40;  // the eight byte fields and the face name

// Reads little-endian fields from the file's bytes; a field that is not
// wholly there is not read.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  size_t left() const { return bytes_.size() - at_; }
  bool byte(uint8_t* out) {
    if (left() < 1) return false;
    *out = static_cast<uint8_t>(bytes_[at_++]);
    return true;
  }
  bool int16(int16_t* out) {
    if (left() < 2) return false;
    *out = get_i16le(bytes_.data() + at_);
    at_ += 2;
    return true;
  }
  bool int32(int32_t* out) {
    if (left() < 4) return false;
    *out = get_i32le(bytes_.data() + at_);
    at_ += 4;
    return true;
  }
  // Up to n bytes (as many as are left); the count taken.
  size_t bytes(uint8_t* out, size_t n) {
    // Clamping keeps the copy inside the input and at_ no larger than its size; otherwise the
    // unsigned subtraction in left() would wrap.
    const size_t taken = std::min(n, left());
    std::memcpy(out, bytes_.data() + at_, taken);
    at_ += taken;
    return taken;
  }
  void skip(size_t n) { at_ += std::min(n, left()); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// The 40 bytes behind a font's five leading fields, in file order.
uint8_t* font_tail(ChartLogFont& font) { return &font.italic; }

// Each stored int16 is sign-extended into its int32 field, so a height of -12 comes back as -12.
void read_font(Reader& in, ChartLogFont& font) {
  int32_t* fields[5] = {&font.height, &font.width, &font.escapement, &font.orientation, &font.weight};
  for (int32_t* field : fields) {
    int16_t value;
    if (!in.int16(&value)) return;
    *field = value;
  }
  uint8_t tail[kFontTailBytes];
  const size_t taken = in.bytes(tail, sizeof tail);
  // When the input ends inside the tail, only the bytes that were read are copied and the font
  // keeps its others.
  std::memcpy(font_tail(font), tail, taken);
}

void write_font(std::string& out, ChartLogFont& font) {
  // Two bytes are stored for each field, so a value outside -32768 to 32767 does not come back
  // unchanged.
  for (int32_t value : {font.height, font.width, font.escapement, font.orientation, font.weight})
    append_u16le(out, value);
  out.append(reinterpret_cast<const char*>(font_tail(font)), kFontTailBytes);
}

// The tail is copied as one block across several members, so a layout change that alters its
// length must stop the build.
static_assert(offsetof(ChartLogFont, face_name) + sizeof(ChartLogFont::face_name) - offsetof(ChartLogFont, italic) ==
                  kFontTailBytes,
              "the font's byte fields and face name are the 40 bytes of the file");

}  // namespace

void reset_window_state() {
  CommandLineText.clear();
  MenuFileName = DEFAULT_MENU_FILE;
  DrawDirectFlag = 1;
  ToolbarMode = 1;
  MenuTitleLength = 0;
  HelpWindowRect = {};
  DialogPlaces = {};
  CHART_LOGFONTS[0] = {};
  CHART_LOGFONTS[1] = {};
  TEXT_VARIANT = 0;
}

bool decode_window_state(std::string_view bytes) {
  Reader in(bytes);
  uint8_t byte = 0;
  const bool maximised = in.byte(&byte) && byte == '1';
  if (in.byte(&byte)) DrawDirectFlag = byte == '1' ? 1 : 0;
  // Only these two letters replace the one in the name: 'g' turns win_menu.dat into win_meng.dat,
  // while 'u' leaves the name as it is.
  if (in.byte(&byte) && (byte == '2' || byte == 'g')) MenuFileName[MENU_LETTER_INDEX] = static_cast<char>(byte);
  read_font(in, CHART_LOGFONTS[0]);
  read_font(in, CHART_LOGFONTS[1]);

  int32_t rect[4];
  // The rectangle is taken whole or not at all. With fewer than 16 bytes left, the skip uses them
  // up, so no later field is read from a fragment of it.
  if (in.left() >= sizeof rect) {
    for (int32_t& side : rect) in.int32(&side);
    HelpWindowRect = {rect[0], rect[3], rect[1], rect[2]};  // stored left, right, bottom, top
  } else {
    in.skip(sizeof rect);
  }
  for (DialogPlace& place : DialogPlaces) in.int16(&place.x);
  for (DialogPlace& place : DialogPlaces) in.int16(&place.y);
  in.byte(&ToolbarMode);
  in.byte(&MenuTitleLength);
  // Read as signed, so a stored 0xFF gives -1.
  if (in.byte(&byte)) TEXT_VARIANT = static_cast<int8_t>(byte);
  return maximised;
}

std::string encode_window_state(bool maximised) {
  std::string out;
  out.reserve(WINDOW_STATE_SIZE);
  out.push_back(maximised ? '1' : '0');
  out.push_back(static_cast<char>('0' + DrawDirectFlag));
  out.push_back(MenuFileName.size() > MENU_LETTER_INDEX ? MenuFileName[MENU_LETTER_INDEX] : 'u');
  write_font(out, CHART_LOGFONTS[0]);
  write_font(out, CHART_LOGFONTS[1]);
  for (int32_t side : {HelpWindowRect.left, HelpWindowRect.right, HelpWindowRect.bottom, HelpWindowRect.top})
    append_u32le(out, side);
  for (const DialogPlace& place : DialogPlaces) append_u16le(out, place.x);
  for (const DialogPlace& place : DialogPlaces) append_u16le(out, place.y);
  out.push_back(static_cast<char>(ToolbarMode));
  out.push_back(static_cast<char>(MenuTitleLength));
  out.push_back(static_cast<char>(TEXT_VARIANT & 0xFF));
  return out;
}

bool read_window_state(const char* file) {
  std::FILE* in = platform::open_file(file, "rb");
  if (!in) return false;
  char buffer[WINDOW_STATE_SIZE];
  // Anything beyond the buffer's 162 bytes is ignored, and a shorter file is decoded as far as it
  // goes.
  const size_t size = std::fread(buffer, 1, sizeof buffer, in);
  std::fclose(in);
  return decode_window_state({buffer, size});
}

bool write_window_state(const char* file, bool maximised, std::string* error) {
  return platform::write_whole_file(file, encode_window_state(maximised), error);
}
