// The numbered chart parameters: ids 1 to 150, each naming one field of the
// chart record, of its device or of an engine-wide table, through which the
// user interface reads and changes a chart.  The table is data; the handle
// interface's get, set and pointer entries all work from it.
#pragma once

#include <cstdint>

struct ChartInfo;

enum ParamBase : uint8_t {
  PARAM_RECORD,     // a field of the chart record
  PARAM_DEVICE,     // a field of the chart's output device
  PARAM_HELD,       // the block whose pointer the record holds (the pointer is handed out, not its address)
  PARAM_DATA_DIRS,  // the data-folder list
  PARAM_PALETTE,    // the display palette
};

enum ParamType : uint8_t {
  PARAM_I32,
  PARAM_U32,
  PARAM_F64,
  PARAM_U16,
  PARAM_TEXT,   // char
  PARAM_BLOCK,  // bytes of a held block
};

// The parameter ids, named after the field each one moves.
enum ChartParamId : int {
  PARAM_COLOURS = 1,  // device colour_count
  PARAM_JD = 2,
  PARAM_WIDTH = 3,
  PARAM_HEIGHT = 4,
  PARAM_ZOOM_LEVEL = 5,
  PARAM_STAR_MAG_LIMIT = 6,
  PARAM_CURSOR_READOUT = 7,
  PARAM_FORMAT_FLAGS_1 = 8,
  PARAM_PROJECTION_SCALE = 9,
  PARAM_DEFAULT_EPOCH_KIND = 10,
  PARAM_DEFAULT_EPOCH = 11,
  PARAM_WHOLE_ZOOM_LEVELS = 12,
  PARAM_COLOUR_BY_SPECTRUM = 16,
  PARAM_OUTLINE_MODE = 17,  // device
  PARAM_TIME_STEP = 19,
  PARAM_LIST_MAG_LIMIT = 20,
  PARAM_DISPLAY_FLAGS = 22,  // the markings word
  PARAM_ZOOMED_IN_FLAGS = 23,
  PARAM_MARK2_FLAGS = 24,
  PARAM_MAG_TEXT = 25,
  PARAM_STAR_SIZE_LAW_1 = 26,  // device size_law
  PARAM_STAR_SIZE_LAW_2 = 27,
  PARAM_ASTEROID_LIMIT_1 = 28,
  PARAM_ASTEROID_LIMIT_2 = 29,
  PARAM_LABEL_VALUE_1 = 30,
  PARAM_SITE_LATITUDE = 31,
  PARAM_SITE_LONGITUDE = 32,
  PARAM_SITE_HEIGHT = 33,
  PARAM_SCOPE_TYPE = 34,
  PARAM_INVERSION_ANGLE = 35,
  PARAM_APERTURE_LIST = 36,
  PARAM_SCOPE_TIMEOUT = 37,
  PARAM_LAYER_FLAGS = 38,
  PARAM_LEGEND_FLAGS = 39,
  PARAM_OVERLAY_COLOUR = 40,
  PARAM_OVERLAY_MODE = 41,
  PARAM_OVERLAY_VALUE_2 = 42,
  PARAM_OVERLAY_SELECTED = 43,
  PARAM_OVERLAY_VALUE = 44,
  PARAM_CCD_FRAME_FLAGS = 45,
  PARAM_FRAME_VALUE_5 = 46,
  PARAM_VIEW_OFFSET = 47,
  PARAM_SCOPE_PORT = 48,
  PARAM_DRAWN_CENTRE = 49,
  PARAM_TRACK_FREQUENCY_1 = 50,
  PARAM_CLASS_MODE_WORDS = 51,  // class_display
  PARAM_CLASS_MAG_LIMITS = 52,
  PARAM_ANIM_FLAGS = 53,
  PARAM_INVERSION = 54,
  PARAM_VIEW_VALUE = 55,
  PARAM_HOME_BODY = 56,
  PARAM_JULIAN_FLAG = 57,
  PARAM_TIME_ZONE = 58,
  PARAM_ZENITH_MODE = 59,
  PARAM_ZOOM_WIDTHS = 60,
  PARAM_DATA_DIR_LIST = 61,    // DATA_DIR_LIST
  PARAM_OUTPUT_DEVICE = 62,    // the device block itself
  PARAM_COLOUR_MODE = 63,      // device
  PARAM_FOUND_TYPE = 64,       // found object
  PARAM_DISPLAY_PALETTE = 65,  // DISPLAY_PALETTE
  PARAM_ELEMENT_COLOURS = 66,
  PARAM_FOUND_TEXT = 67,
  PARAM_FOUND_KIND = 68,
  PARAM_FRAME_VALUE_3 = 69,  // frame_values
  PARAM_FRAME_VALUE_1 = 70,
  PARAM_PROJECTION_LINEAR_SCALE = 71,
  PARAM_OUTPUT_KIND = 72,  // device
  PARAM_PRINT_MARGINS = 73,
  PARAM_CLASS_FIRST_COLOURS = 74,  // class_display
  PARAM_CLASS_SECOND_COLOURS = 75,
  PARAM_TRUE_COLOUR = 76,    // device
  PARAM_PRINTER_DPI_X = 77,  // printer_values
  PARAM_PRINTER_DPI_Y = 78,
  PARAM_FOUND_AUX_1 = 80,
  PARAM_GRS_LONGITUDE = 81,
  PARAM_PROJECTION_TYPE = 82,
  PARAM_LEGEND_VALUE_2 = 83,
  PARAM_PLANET_FLAGS = 84,
  PARAM_SYMBOL_GLYPHS = 85,  // device
  PARAM_SCOPE_CMD_DELAY = 86,
  PARAM_FOUND_RA_DEC = 87,
  PARAM_LAST_PICK_POSITION = 88,
  PARAM_FOLLOW_OBJECT = 89,
  PARAM_FOUND_NUMBER = 90,
  PARAM_ENCODER_RESOLUTION_1 = 91,
  PARAM_ENCODER_RESOLUTION_2 = 92,
  PARAM_EPHEM_COLUMNS = 93,
  PARAM_EPHEM_VALUE_2 = 94,
  PARAM_BACKGROUND_COLOUR = 95,  // device
  PARAM_COLOUR_MODE_2 = 96,
  PARAM_ECLIPSE_ELEMENTS = 97,  // the held block
  PARAM_EARTH_MAP = 98,         // earth_map_mode
  PARAM_BACKGROUND_COLOURS_1 = 99,
  PARAM_BACKGROUND_COLOURS_2 = 100,
  PARAM_SCOPE_BAUD = 101,
  PARAM_GEOCENTRIC = 102,
  PARAM_TEMPERATURE = 103,
  PARAM_HUMIDITY = 104,
  PARAM_PRESSURE = 105,
  PARAM_FORMAT_FLAGS_2 = 106,
  PARAM_BACKGROUND_COLOURS_3 = 107,
  PARAM_AZIMUTH_CONVENTION = 108,
  PARAM_DATA_DRIVE = 109,
  PARAM_TLE_FILE_NAME = 110,  // the held text
  PARAM_ASTEROID_EPOCH = 111,
  PARAM_DEVICE_FLAGS = 112,  // device
  PARAM_HELD_BLOCK = 113,    // the held block
  PARAM_OUTLINE_VALUE_3 = 114,
  PARAM_OUTLINE_VALUE_4 = 115,
  PARAM_ANIM_INTERVAL = 116,
  PARAM_VIEW_VELOCITY = 117,
  PARAM_VIEW_ACCELERATION = 118,
  PARAM_VIEW_TIME_ORIGIN = 119,
  PARAM_LEGEND_VALUE_3 = 120,
  PARAM_OUTLINE_VALUE_5 = 121,
  PARAM_PLANET_VALUE_1 = 122,
  PARAM_PLANET_CONTRAST_LOW = 123,
  PARAM_PLANET_CONTRAST_HIGH = 124,
  PARAM_FOUND_ID_2 = 125,
  PARAM_FOUND_HIT_KIND = 126,
  PARAM_MOTION_LINE_DAYS = 127,
  PARAM_CCD2_INT_1 = 128,
  PARAM_CCD2_INT_2 = 129,
  PARAM_CCD2_INT_3 = 130,
  PARAM_CCD2_VALUE = 131,
  PARAM_DISPLAY_LIMITS = 132,
  PARAM_ZONE_NAME = 133,
  PARAM_USNO_A_VALUE_1 = 134,
  PARAM_USNO_A_VALUE_2 = 135,
  PARAM_HOME_OBJECT_NAME = 136,
  PARAM_PLANET_CONTRAST_VALUE = 137,
  PARAM_CLASS_HIGH_BOUNDS = 138,  // class_display
  PARAM_CLASS_LOW_BOUNDS = 139,
  PARAM_PLANET_MAP_RGB = 140,
  PARAM_ANIM_COUNT_1 = 141,
  PARAM_ANIM_COUNT_2 = 142,
  PARAM_GALAXY_SIZE_VALUE_1 = 144,
  PARAM_TRACK_FREQUENCY_2 = 145,
  PARAM_APERTURE_COUNT = 146,
  PARAM_IMAGE_LIMIT_1 = 147,
  PARAM_IMAGE_LIMIT_2 = 148,
  PARAM_IMAGE_INVERT = 149,
  PARAM_PLANET_MAP_VALUE = 150,
};

// Values of PARAM_OUTPUT_KIND, the device's output_kind.
constexpr int32_t OUTPUT_SCREEN = 0;
constexpr int32_t OUTPUT_PRINTER = 1;      // printing, or writing a PostScript page
constexpr int32_t OUTPUT_CALLER_TEXT = 2;  // a chart text drawn for the caller

struct ChartParam {
  int16_t id;  // a ChartParamId
  ParamBase base;
  ParamType type;
  uint16_t count;   // values of the type; for a held block the bytes that may be moved (0: address only)
  uint32_t offset;  // within the base (for PARAM_HELD: of the pointer within the record)
};

constexpr int CHART_PARAM_FIRST_ID = 1;
constexpr int CHART_PARAM_LAST_ID = 150;
constexpr int CHART_PARAM_COUNT = 143;
extern const ChartParam CHART_PARAM_IDS[CHART_PARAM_COUNT];
