#include "engine/text/object_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/services/moving_bodies.h"
#include "engine/text/language_texts.h"

namespace {

// Skips a comet's one-letter prefix ("C/") and then one "(".
const char* name_key_start(const char* name) {
  if (name[0] && name[1] == '/') name += 2;
  if (*name == '(') ++name;
  return name;
}

}  // namespace

// ---------------------------------------------------------------- body names

const char* get_solar_body_name(int body) {
  static char numbered[24];
  // texts: 659-673, 892-899, 1045-1052, 1054, 1370-1381, 1416-1440, 1442-1444
  if (body < 0 || body >= BODY_COUNT) return nullptr;
  if (body <= 71) {
    int text;
    if (body <= 14) text = 659 + body;
    else if (body <= 22) text = 877 + body;
    else if (body <= 30) text = 1022 + body;
    else if (body == 31) text = 1054;
    else if (body <= 43) text = 1338 + body;
    else if (body <= 46) text = 1398 + body;
    else text = 1369 + body;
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
