// Language texts: text n is line n of the language file.
#pragma once

// Pointer to text n, or null.  n = -1 frees the text table and returns null.
const char* get_text_ptr(int n);
