// Numbers of the command line and of the service's answers are decimal only:
// strtod would also take hexadecimal ("0x10" as 16), "inf" and "nan".
#pragma once

#include <cctype>
#include <cstdlib>
#include <optional>

// The decimal number at the start of text (after blanks and tabs), with the
// place where it ends in *end when given; nullopt when the text does not
// start with one.
inline std::optional<double> decimal_number(const char* text, char** end = nullptr) {
  if (!text) return std::nullopt;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+' || *p == '-') ++p;
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  const bool starts = digit(p[0]) || (p[0] == '.' && digit(p[1]));
  const bool hexadecimal = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  if (!starts || hexadecimal) return std::nullopt;
  return std::strtod(text, end);
}
