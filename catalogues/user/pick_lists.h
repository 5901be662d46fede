// Lists for the list picker that the catalogues make: the overlays or the
// marks as a pick list, and the Bayer and Flamsteed stars of a
// constellation.
#pragma once

struct BayerLabel {
  char label[24];      // the star's letter or number and its name
  double position[2];  // J2000, the chart's reversed RA, radians
};

// Writes "z.nam", the pick list of the overlays (1) or the marks (0).  0;
// -1 when it cannot be written.
int make_pick_list_file(int overlays);

// The Bayer and Flamsteed stars of constellation 0..87 (a checked-heap
// array the caller frees), count receives their number; null when none.
BayerLabel* get_bayer_labels(int constellation, int* count);
