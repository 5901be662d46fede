// The menu bar, the toolbar buttons on it and the states of its items, all
// built from data files; the main frame's command entry.
#pragma once

class QPixmap;

// The toolbar bitmap of that name from the bitmap packs (kept in a cache),
// or null; with no name frees the whole cache and gives null.
QPixmap* LoadToolbarBitmap(const char* name);
