// Compressed text-record files: variable-length text records read by
// record number, and column-record files (".rai") of fixed-width records
// stored in blocks column by column.  Both share one byte coding that packs
// runs of blanks (or repeated characters) and pairs of digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// One open compressed text file; allocated by open_compressed_text on the
// checked heap and freed by the caller with mem_free.  The file stays the
// caller's.
struct CompressedTextHandle;

// Opens the compressed text file `file` with index blocks of index_span
// records; with a header out, stores the record count and the longest
// expanded record length there.  Null when the file is not such a file,
// its index does not fit in it, or index_span is not 1..65536.
CompressedTextHandle* open_compressed_text(std::FILE* file, int index_span, uint32_t header[2]);
// Expands record i into out: at most out_size bytes and at most the
// header's longest length; the bytes after the record, up to out_size, are
// blanked.  The record's expanded length written, or -1 when i is out of
// range or the record is damaged (offsets that decrease or lie past the end
// of the file, a short read); out is then untouched.  A record read right
// after its predecessor is read without a seek, so the caller leaves the
// file's position alone between reads.
int read_compressed_record(CompressedTextHandle* handle, char* out, size_t out_size, int i);
// Expands in_length coded bytes into out, at most out_limit bytes; mode 0
// for text records, 1 for column blocks.  The number of bytes written.  A
// mode-1 run of repeated characters at the very start of the output repeats
// the character of the last run of an earlier call (initially a blank).
size_t expand_compressed_text(char* out, const uint8_t* in, size_t in_length, size_t out_limit, int mode);
// Record i of the compressed text file at path (data-file search) into out
// (record_length bytes).  The record's expanded length, or -1 when the file
// is missing, is not such a file or i is out of range.
int load_compressed_record(const char* path, char* out, size_t record_length, int i);
// Record i of the column-record file belonging to path (the path up to its
// first '.' followed by ".rai"), width bytes of it (0: the file's width).
// 0, or -1 when the file is missing, is not such a file (a record width or
// block size of 0 included), its block is damaged or i is out of range.
int read_column_record(const char* path, char* out, size_t width, int i);
