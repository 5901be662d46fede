// The planetary-theory buffer: the truncated planetary series and the Pluto
// series that the solar-system code hands to the library, read whole from
// the working folder's copy of "vsop\vsop.bin".
#pragma once

#include <cstdint>

// The VSOP_BUFFER_SIZE bytes of "vsop\vsop.bin" (ephix/vsop_files.h), or
// null while they are not loaded.  The solar-system code hands it to the
// library's truncated planetary series and Pluto series.
extern uint8_t* ephix_data_handle;

// on != 0: loads the buffer unless it is loaded; 0, or -1 when
// "vsop\vsop.bin" is found nowhere, is shorter than the buffer, or memory
// cannot be had (no buffer then).  on = 0: frees it; 0.  The cache cascade
// may drop the buffer at any time; the next load_vsop(1) reads it again.
int load_vsop(int on);
