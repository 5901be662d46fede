// Lists for the list picker that the catalogues make: the overlays or the
// marks as a pick list, and the Bayer and Flamsteed stars of a
// constellation.
#pragma once

struct BAYER_LABEL {
  char label[24];      // the star's letter or number and its name
  double position[2];  // J2000, the chart's reversed RA, radians
};

// Writes "z.nam", the pick list of the overlays (1) or the marks (0).  0;
// -1 when it cannot be written.
int make_pick_list_file(int overlays);

// The Bayer and Flamsteed stars of constellation 0..87 (a checked-heap
// array the caller frees), count receives their number; null when none.
BAYER_LABEL* get_bayer_labels(int constellation, int* count);

// Edits one field of record `index` of "overlays.nam" (-1: the count line)
// in place: column 0 reads the record (up to 79 characters) into text, 13
// swaps its shown mark, 45 and 49 write the typed size in text.  0; -1 for
// another column, -2 when the list cannot be opened, -3 for an index below
// -1 or not below the record count.
int edit_overlay_list_field(char* text, int index, int column);
