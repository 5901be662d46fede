// Device colours: the night-vision system colours and the character
// translation of chart text for PostScript and OEM text.
#pragma once

// The ISO 8859-1 code of a code page 437 character where the two differ
// for the letters the charts use; every other code unchanged.
int map_ps_char(int c);
