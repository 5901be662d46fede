// Writers of the compressed text-record files: the byte coding (runs of
// blanks or repeated characters, pairs of digits), the compressed text file
// of variable-length records and the column-record file (".rai") of
// fixed-width records stored in blocks column by column.
//
// The coder picks the shortest form the coding has for each stretch of
// text, so that data made here expands to exactly what was given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace datagen {

// The coded bytes of a text: mode 0 for text records, 1 for column blocks.
// A mode-1 text never starts with a run of repeated characters, so that it
// expands the same whatever was expanded before it.
std::vector<uint8_t> encode_compressed_text(std::string_view text, int mode);

// The bytes of a compressed text file holding the records in order: the
// header (magic, count, longest record), the index of count + 1 offsets and
// the coded records.
std::vector<uint8_t> encode_compressed_text_file(const std::vector<std::string>& records);

// The bytes of a column-record file: every record is cut or blank-padded to
// width bytes; records_per_block records go into each block (the last may
// hold fewer).
std::vector<uint8_t> encode_column_record_file(const std::vector<std::string>& records, uint32_t width,
                                               uint32_t records_per_block);

// Writes bytes to a file (creating its folders); false on failure.
bool write_data_file(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace datagen
