#include "engine/text/object_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/services/moving_bodies.h"
#include "engine/text/language_texts.h"
#include "platform/files/codepage.h"

namespace {

// Skips a comet's one-letter prefix ("C/") and then one "(".
const char* name_key_start(const char* name) {
  if (name[0] && name[1] == '/') name += 2;
  if (*name == '(') ++name;
  return name;
}

// The base letters of U+00C0..U+017F (a blank where there is none: the
// character keeps its own code).
constexpr char kLatinBase[] =
    "AAAAAAACEEEEIIIIDNOOOOO OUUUUYTs"
    "aaaaaaaceeeeiiiidnooooo ouuuuyty"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof kLatinBase == 0x180 - 0xC0 + 1);

// The next character of a list text at p, folded to its lower-case base
// letter, and where the one after it starts.  0 at the end or a line end.
char32_t next_list_char(const char*& p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  if (u[0] == 0 || u[0] == '\r' || u[0] == '\n') return 0;
  char32_t c = u[0];
  int length = 1;
  if (c >= 0xC2 && c <= 0xDF && (u[1] & 0xC0) == 0x80) {
    c = ((c & 0x1F) << 6) | (u[1] & 0x3F);
    length = 2;
  } else if (c >= 0x80) {
    c = platform::byte_to_unicode(platform::CodePage::Oem437, u[0]);
  }
  p += length;
  if (c >= 0xC0 && c < 0x180 && kLatinBase[c - 0xC0] != ' ') c = static_cast<unsigned char>(kLatinBase[c - 0xC0]);
  return c < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---------------------------------------------------------------- body names

const char* get_solar_body_name(int body) {
  static char numbered[24];
  if (body < 0 || body >= BODY_COUNT) return nullptr;
  if (body <= 71) {
    int text;
    if (body <= 14) text = TEXT_BODY_NAMES_SUN_TO_CALLISTO_FIRST + body;
    else if (body <= 22) text = TEXT_BODY_NAMES_MIMAS_TO_IAPETUS_FIRST - 15 + body;
    else if (body <= 30) text = TEXT_BODY_NAMES_ARIEL_TO_TRITON_FIRST - 23 + body;
    else if (body == 31) text = TEXT_CHARON;
    else if (body <= 43) text = TEXT_BODY_NAMES_HIMALIA_TO_NEREID_FIRST - 32 + body;
    else if (body <= 46) text = TEXT_BODY_NAMES_PROSPERO_TO_STEPHANO_FIRST - 44 + body;
    else text = TEXT_BODY_NAMES_AMALTHEA_TO_NAIAD_FIRST - 47 + body;
    return get_text_ptr(text);
  }
  if (body == 72) return "S/1999 J 1";
  if (body <= 84) std::snprintf(numbered, sizeof numbered, "S/2000 S %d", body - 72);
  else std::snprintf(numbered, sizeof numbered, "S/2000 J %d", body - 84);
  return numbered;
}

// ---------------------------------------------------------------- object names

void fold_accents(char* text) {
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    switch (*p) {
      case 0x94:
      case 0x99:
      case 0x95:
      case 0x93:
      case 0xA2: *p = 'o'; break;
      case 0x89:
      case 0x8A:
      case 0x82: *p = 'e'; break;
      case 0x8B:
      case 0xA1:
      case 0x8C: *p = 'i'; break;
      case 0x81:
      case 0xA3: *p = 'u'; break;
      case 0x84:
      case 0x8E:
      case 0x85:
      case 0x83:
      case 0xA0: *p = 'a'; break;
      case 0xA4: *p = 'n'; break;
      default: break;
    }
  }
}

int anonymous_number(const char* name) {
  if (std::strncmp(name, "Anon", 4) != 0) return 0;
  // The number stands from the eleventh character; a shorter name has none.
  if (std::strlen(name) < 11) return 0;
  const char* p = name + 10;
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  long value = std::strtol(p, &end, 10);
  if (end == p) return 0;
  return static_cast<int>(std::clamp<long>(value, -999999999L, 999999999L));
}

int compare_object_names(const char* a, const char* b) {
  int na = anonymous_number(a);
  int nb = anonymous_number(b);
  if (na != 0 && nb != 0) return na - nb;
  char ka[80];
  char kb[80];
  std::snprintf(ka, sizeof ka, "%s", name_key_start(a));
  std::snprintf(kb, sizeof kb, "%s", name_key_start(b));
  fold_accents(ka);
  fold_accents(kb);
  for (size_t i = 0;; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(ka[i]));
    int cb = std::tolower(static_cast<unsigned char>(kb[i]));
    if (ca != cb || ca == 0) return ca - cb;
  }
}

int compare_list_texts(const char* a, const char* b) {
  const char* pa = a;
  const char* pb = b;
  for (;;) {
    if (is_digit(*pa) && is_digit(*pb)) {
      // Two numbers: the one with more digits after its leading zeros is
      // the larger, else the first digit that differs decides.
      while (*pa == '0' && is_digit(pa[1])) ++pa;
      while (*pb == '0' && is_digit(pb[1])) ++pb;
      const char* ea = pa;
      const char* eb = pb;
      while (is_digit(*ea)) ++ea;
      while (is_digit(*eb)) ++eb;
      if (ea - pa != eb - pb) return ea - pa < eb - pb ? -1 : 1;
      for (; pa < ea; ++pa, ++pb) {
        if (*pa != *pb) return *pa < *pb ? -1 : 1;
      }
      continue;
    }
    const char32_t ca = next_list_char(pa);
    const char32_t cb = next_list_char(pb);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) break;
  }
  // Equal keys: the bytes decide, so that the order is the same however
  // the lines came.
  for (;; ++a, ++b) {
    const bool ea = *a == 0 || *a == '\r' || *a == '\n';
    const bool eb = *b == 0 || *b == '\r' || *b == '\n';
    if (ea || eb) return ea == eb ? 0 : (ea ? -1 : 1);
    if (*a != *b) return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b) ? -1 : 1;
  }
}
