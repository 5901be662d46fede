/*
 * Builds the text that sets two encoder resolutions: the setting's template has its escapes turned
 * into control characters, is checked for its conversions, and only then serves as the printf
 * format, with the default template in its place if it fails.
 */
#include "telescope/resolution_command.h"

#include <cstdio>
#include <vector>

#include "engine/files/settings.h"
#include "engine/runtime/trace.h"
#include "engine/text/language_texts.h"

bool resolution_template_usable(const std::string& text) {
  int numbers = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // The second "%" is skipped with the first, so "%%d" counts as a percent sign and a plain "d",
    // not as a number.
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
    } else if (i + 1 < text.size() && text[i + 1] == 'd') {
      ++numbers;
      ++i;
    } else {
      return false;
    }
  }
  return numbers == 2;
}

std::string resolution_command(int resolution_1, int resolution_2) {
  std::string format = get_setting("RESOLUTION_COMMAND");
  if (format.empty()) {
    format = DEFAULT_RESOLUTION_COMMAND;
  } else {
    replace_all(format, "\\x09", "\t");
    replace_all(format, "\\x0D", "\r");
    if (!resolution_template_usable(format)) {
      debug_log("RESOLUTION_COMMAND '%s' needs exactly two %%d; the default is used\n", format.c_str());
      format = DEFAULT_RESOLUTION_COMMAND;
    }
  }
  // Two numbers of at most 11 characters each join the template's own.
  std::vector<char> text(format.size() + 2 * 11 + 1);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(text.data(), text.size(), format.c_str(), resolution_1, resolution_2);
#pragma GCC diagnostic pop
  return text.data();
}
