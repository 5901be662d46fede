// The chart layer driver's records: the found-object block that an identify
// pass fills, and the per-class display table of the object layers.
#pragma once

#include <cstdint>

// What an identify pass found nearest to the click.  Pixels keep y counted
// upward from the bottom edge.
struct FOUND_OBJECT {
  double ra;                 // position of the found object, radians
  double dec;
  int32_t ids[4];            // cross-identifications and type-specific words
  int16_t click_x;           // the pixel that was clicked
  int16_t click_y;
  int16_t found_x;           // a point hit: its pixel; a segment hit: its first end relative to the click
  int16_t found_y;
  int32_t number;            // object number in its own catalogue
  int32_t type;              // type code of the found object
  int32_t magnitude;         // tenths (Tycho and Hipparcos: hundredths); 0 = none
  int32_t kind;              // class or sub-kind, per type
  int32_t hit_kind;          // -1 after a hit test, or a class of the layer's own
  int32_t aux[4];            // per-type values
  char catalogue_code[4];    // per type: constellation number, SAO number or abbreviation
  uint8_t flamsteed;         // Flamsteed number, 0 = none
  int8_t messier;            // Messier number, or Bayer letter 1-24 for Tycho/Hipparcos stars
  char suffix;               // letter suffix of an NGC number, or Bayer superscript
  char text[93];             // the name, NUL-terminated, with further texts at fixed places for some types
};

constexpr int CLASS_COUNT = 15;

// Display of the 15 object classes of the deep-sky and object layers, one
// array per value so that each can be handed out whole.
struct CLASS_DISPLAY {
  int32_t mode_words[CLASS_COUNT];     // bits 0-1: how the class is shown
  int32_t mag_limits[CLASS_COUNT];     // magnitude limit, tenths
  int32_t first_colours[CLASS_COUNT];  // palette indexes of the two columns
  int32_t second_colours[CLASS_COUNT];
  uint16_t low_bounds[CLASS_COUNT];    // field-size range in which the class is drawn
  uint16_t high_bounds[CLASS_COUNT];
};
