// The program's language, help and list files are bytes of the DOS code page
// 437; a few files are in the Windows code page 1252.  Text is decoded to
// Unicode (UTF-8 in memory) once, where it is loaded, and encoded back where
// it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class CodePage { Oem437, Ansi1252 };

// The Unicode character of one byte.  Every byte has one; in 1252 the five
// unassigned bytes stand for the control characters of the same number.
char32_t byte_to_unicode(CodePage page, unsigned char byte);

// The byte of a Unicode character, or -1 when the code page has none.
int unicode_to_byte(CodePage page, char32_t ch);

// Whole-text conversions.  Encoding writes `replacement` for a character the
// code page lacks and for malformed UTF-8.
std::string decode_to_utf8(std::string_view bytes, CodePage page);
std::string encode_from_utf8(std::string_view utf8, CodePage page, char replacement = '?');

// Reads one UTF-8 character at text[pos] (pos inside the text), advancing
// pos; -1 for a malformed sequence (pos then moves past its first byte only).
int32_t next_utf8(std::string_view text, size_t& pos);

// True when the bytes are well-formed UTF-8 (plain ASCII is).
bool is_utf8(std::string_view bytes);

}  // namespace platform
