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

// Sends the two encoder resolutions to the MGIII box: 0, -1 (an unexpected
// reply) or 557.
int set_encoder_resolution(int port, int resolution_1, int resolution_2);

// Sends the coded go-to of the J2000 position (none: the coded stop) to a
// send-only mount: 0 or 557.
int send_coded_command(int port, const double* position);

// Sends two 16-bit angles as the target of an Ultima mount: 0 or 557.
int slew_ultima(int port, const uint16_t angles[2]);

// Sends two 16-bit angles as the target of a binary-protocol mount: 0, -1
// without an answer, (bytes sent - 5) x 10 when short, 557.
int slew_binary_scope(int port, const uint16_t angles[2]);
