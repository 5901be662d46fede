// The encoder boxes and the mounts that answer in binary or hexadecimal
// angles.
#pragma once

#include <cstdint>

// The two encoder readings of the chart's scope type (typed in by the user,
// or read from the encoder box): 0, or -1 or a reader's code.
int read_encoders(int h, int encoders[2]);

// Two 16-bit angles from an Ultima mount: 0, 557 or 562.
int get_ultima_loc(int port, uint16_t angles[2]);

// Two 16-bit angles from a binary-protocol mount: 0, -1 without an answer,
// (bytes got - 4) x 10 when the answer is short, 557.
int get_binary_scope_loc(int port, uint16_t angles[2]);
