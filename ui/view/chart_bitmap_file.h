// The drawn chart as a Windows bitmap file (BMP, little-endian):
//
//   offset size  field
//   0      2     "BM"
//   2      4     file size: row bytes x height + pixel offset
//   6      4     0
//   10     4     pixel offset: 54 + palette bytes
//   14     40    BITMAPINFOHEADER: 40, width, height, 1 plane, bit count,
//                compression 0, image size (row bytes x height), 0, 0, 0, 0
//   54     ...   colour table: 4 x 2^bits bytes for 1 to 8 bits a pixel,
//                none above 8
//   ...          pixel rows, bottom row first; row bytes = ((bits x width +
//                31) / 32) x 4
//
// The depth of the file is the bitmap's own, except that a 16-bit bitmap
// (5 bits a channel) is written as 24 bits: each channel shifted up by three
// bits, its low three bits 0.
#pragma once

class QImage;

// Writes the bitmap to the file (replacing it whole, or leaving an old file
// as it was).  Bitmaps of 1 and 8 bits (with their colour table), 16 bits
// (5-5-5, or 5-6-5 taken as 5-5-5), 24 and 32 bits are written as they are;
// any other format as 32 bits.  0 written; -1 when the file cannot be
// created or written, or the bitmap is empty.
int write_bmp(const QImage& bitmap, const char* file);
