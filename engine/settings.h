// The settings files: KEY=value lines of "text\zorva.dat" and
// "text\zorva2.dat".
#pragma once

// The value text of a key, "" when absent, never null.  A null key frees the
// loaded files and returns null.
const char* get_setting(const char* key);
