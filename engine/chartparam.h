// The numbered chart parameters: ids 1 to 150, each naming one field of the
// chart record, of its device or of an engine-wide table, through which the
// user interface reads and changes a chart.  The table is data; the handle
// interface's get, set and pointer entries all work from it.
#pragma once

#include <cstdint>

struct CHART_INFO;

enum PARAM_BASE : uint8_t {
  PARAM_RECORD,     // a field of the chart record
  PARAM_DEVICE,     // a field of the chart's output device
  PARAM_HELD,       // the block whose pointer the record holds (the pointer is handed out, not its address)
  PARAM_DATA_DIRS,  // the data-folder list
  PARAM_PALETTE,    // the display palette
};

enum PARAM_TYPE : uint8_t {
  PARAM_I32,
  PARAM_U32,
  PARAM_F64,
  PARAM_U16,
  PARAM_TEXT,   // char
  PARAM_BLOCK,  // bytes of a held block
};

struct CHART_PARAM {
  int16_t id;
  PARAM_BASE base;
  PARAM_TYPE type;
  uint16_t count;   // values of the type; for a held block the bytes that may be moved (0: address only)
  uint32_t offset;  // within the base (for PARAM_HELD: of the pointer within the record)
};

constexpr int CHART_PARAM_FIRST_ID = 1;
constexpr int CHART_PARAM_LAST_ID = 150;
constexpr int CHART_PARAM_COUNT = 143;
extern const CHART_PARAM CHART_PARAM_IDS[CHART_PARAM_COUNT];

// The entry of an id, or null for an id outside 1..150 or one that names no
// parameter.
const CHART_PARAM* find_chart_param(int id);

// Bytes of the parameter that the 32-bit and double entries may move.
uint32_t chart_param_width(const CHART_PARAM* param);

// Where the parameter lives for this chart (for PARAM_HELD the pointer
// held); null when the chart has no such block.
void* chart_param_address(CHART_INFO* chart, const CHART_PARAM* param);
