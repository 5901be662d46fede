// Label placement: labels that do not overlap each other, the legend boxes
// or the chart's edges.  Layers offer each label with its point and a gap;
// the first free one of eight positions around the point is kept, and the
// kept labels are drawn in one flush after the chart's bodies.  On
// PostScript labels are written at once.
#pragma once

#include <cstdint>
#include <functional>

struct OutputDevice;

// The kind of a kept entry: a position 0..7, or one of these.
// Placed in drawing phase bit value 2 (the moving bodies): blocks the other
// labels only until the flush draws it.
constexpr int32_t LABEL_KIND_NON_BLOCKING = -9998;
constexpr int32_t LABEL_KIND_OBSTACLE = -9999;

// Bytes of each block of the label arena.
constexpr uint32_t LABEL_ARENA_BLOCK = 2000;

// With a text: places a label for (x, y) with the gaps dx, dy; 1 when kept
// or written, else 0 (dx = -1: only the first position is tried, and the
// result is 1).  Without a text: colorref > 0 adds the obstacle box (x, y)
// to (dx, dy) (left, top, right, bottom); -1 flushes the kept labels (drawn
// once; their boxes keep blocking); 0 or below resets (frees the list).
// Those give 0.  While the device draws in XOR (the erasable bodies of an
// animation) a label is written at once in XOR text in its first position
// and not kept, so that offering it again at the same point erases it.
int place_label(OutputDevice* device, const char* text, int x, int y, int32_t colorref, int dx, int dy);

// place_label with the text colour given as a palette index (a negative
// value passes unchanged).
int place_label_colour(OutputDevice* device, const char* text, int x, int y, int colour, int dx, int dy);
// place_label_colour for the label of a sky object, unless a label of the
// same text already stands beside the point: an object that two catalogue
// layers draw (a star of the star data and of the variable stars) is
// labelled once.  1 when it stands (or stood), else place_label's answer.
int place_object_label(OutputDevice* dev, const char* text, int x, int y, int colour, int dx, int dy);

// Withdraws every label still to be drawn whose top-left or bottom-right
// corner lies strictly within r pixels of (x, y); 0.
int drop_labels_near(int x, int y, int r);
// Withdraws every label still to be drawn whose box meets the disc of
// radius r about (x, y), and keeps the square within it as an obstacle for
// the labels offered after it: a body drawn small over the stars (the
// Moon, the Sun of a wide chart) is never written over; 0.
int drop_labels_over(OutputDevice* device, int x, int y, int r);
// Withdraws every label still to be drawn whose point (the one it was
// placed for), the middle of whose box or two of whose box's corners
// hidden() says are hidden: a label that would stand half on what covers
// it goes too; 0.
int drop_labels_where(const std::function<bool(int x, int y)>& hidden);

// 0 when the device's label box lies on the device and is not blocked by a
// kept entry, else 1.
int label_box_free(const OutputDevice* device);

// Whether label_box_free finds the entries near a box through a grid of
// cells (the default) or scans the whole list; both give the same answers.
// With the grid a label that no position could hold whatever its width is
// refused before its text is measured; the scan measures and tries each,
// so the two also check that shortcut against the plain tries.
void use_label_grid(bool on);

// The next output file name for printing to a file: the last run of decimal
// digits of the file name (not of its folders) goes up by one at the same
// width ("99" becomes "00").  Device names (beginning with com, lpt or prn,
// in any case) and names without digits stay as they are.
void bump_file_number(char* name);

// The next numbered file name after `name` that names no existing file:
// bump_file_number, again past each name that exists, so that a series of
// numbered files is never written over.  0 with name the free name (a
// name that bump_file_number leaves as it is stays as it is); -1 when a
// whole turn of the digit run found no free name (name is then as it
// came).
int bump_to_free_file_number(char* name);
