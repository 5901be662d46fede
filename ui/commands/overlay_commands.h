// State of the overlay, mark and CCD-frame commands of the view.
#pragma once

// The marks.nam entry of the mark last loaded (from the mark list or as the
// next mark).
extern int current_mark_index;
