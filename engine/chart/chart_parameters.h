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
  PARAM_COLOUR_COUNT = 1,  // device colour_count
  PARAM_JD = 2,
  PARAM_WIDTH = 3,
  PARAM_HEIGHT = 4,
  PARAM_ZOOM_LEVEL = 5,
  PARAM_STAR_MAG_LIMIT = 6,
  PARAM_CURSOR_READOUT = 7,
  PARAM_POSITION_FORMAT = 8,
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
  PARAM_EXTRA_MARKING_FLAGS = 24,
  PARAM_MAG_TEXT = 25,
  PARAM_STAR_SIZE_LAW_1 = 26,  // device size_law
  PARAM_STAR_SIZE_LAW_2 = 27,
  PARAM_ASTEROID_LIMIT_1 = 28,
  PARAM_ASTEROID_LIMIT_2 = 29,
  PARAM_ASTEROID_LABEL_MODE = 30,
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
  PARAM_OVERLAY_CIRCLE_RADIUS = 42,
  PARAM_OVERLAY_SELECTED = 43,
  PARAM_OVERLAY_TEXT_SET = 44,
  PARAM_CCD_FRAME_FLAGS = 45,
  PARAM_CCD_FRAME_ANGLE = 46,
  PARAM_VIEW_OFFSET = 47,
  PARAM_SCOPE_PORT = 48,
  PARAM_DRAWN_CENTRE = 49,
  PARAM_TRACK_FREQUENCY_1 = 50,
  PARAM_CLASS_MODE_WORDS = 51,  // class_display
  PARAM_CLASS_MAG_LIMITS = 52,
  PARAM_ANIMATION_FLAGS = 53,
  PARAM_INVERSION = 54,
  PARAM_FREEZE_ZOOM_STEP = 55,
  PARAM_HOME_BODY = 56,
  PARAM_JULIAN_FLAG = 57,
  PARAM_TIME_ZONE = 58,
  PARAM_ZENITH_MODE = 59,
  PARAM_ZOOM_WIDTHS = 60,
  PARAM_DATA_DIR_LIST = 61,    // data_dir_list
  PARAM_OUTPUT_DEVICE = 62,    // the device block itself
  PARAM_COLOUR_MODE = 63,      // device
  PARAM_FOUND_TYPE = 64,       // found object
  PARAM_DISPLAY_PALETTE = 65,  // display_palette
  PARAM_ELEMENT_COLOURS = 66,
  PARAM_FOUND_TEXT = 67,
  PARAM_FOUND_KIND = 68,
  PARAM_CCD_FRAME_SIZE = 69,    // ccd_frame from its width: width and height, degrees
  PARAM_CCD_FRAME_CENTRE = 70,  // ccd_frame from its RA: the frame's centre
  PARAM_PROJECTION_LINEAR_SCALE = 71,
  PARAM_OUTPUT_KIND = 72,  // device
  PARAM_PRINTER_MARGINS = 73,
  PARAM_CLASS_FIRST_COLOURS = 74,  // class_display
  PARAM_CLASS_SECOND_COLOURS = 75,
  PARAM_TRUE_COLOUR = 76,    // device
  PARAM_PRINTER_DPI_X = 77,  // printer.device_caps
  PARAM_PRINTER_DPI_Y = 78,
  PARAM_FOUND_AUX_1 = 80,
  PARAM_GRS_LONGITUDE = 81,
  PARAM_PROJECTION_TYPE = 82,
  PARAM_LEGEND_LAYOUT = 83,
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
  PARAM_EPHEM_DARK_DEPRESSION = 94,
  PARAM_BACKGROUND_COLOUR = 95,  // device
  PARAM_DIALOG_COLOUR_MODE = 96,
  PARAM_ECLIPSE_ELEMENTS = 97,  // the held block
  PARAM_EARTH_MAP_MODE = 98,    // earth_map_mode
  PARAM_BACKGROUND_COLOURS_1 = 99,
  PARAM_BACKGROUND_COLOURS_2 = 100,
  PARAM_SCOPE_BAUD = 101,
  PARAM_GEOCENTRIC = 102,
  PARAM_TEMPERATURE = 103,
  PARAM_HUMIDITY = 104,
  PARAM_PRESSURE = 105,
  PARAM_PLACE_FORMAT = 106,
  PARAM_BACKGROUND_COLOURS_3 = 107,
  PARAM_AZIMUTH_CONVENTION = 108,
  PARAM_DATA_DRIVE = 109,
  PARAM_TLE_FILE_NAME = 110,  // the held text
  PARAM_ASTEROID_EPOCH = 111,
  PARAM_DEVICE_FLAGS = 112,  // device
  PARAM_HELD_BLOCK = 113,    // the held block
  PARAM_OUTLINE_SHADE_LOW = 114,
  PARAM_OUTLINE_SHADE_HIGH = 115,
  PARAM_ANIMATION_INTERVAL = 116,
  PARAM_VIEW_VELOCITY = 117,
  PARAM_VIEW_ACCELERATION = 118,
  PARAM_VIEW_TIME_ORIGIN = 119,
  PARAM_BORDER_LABEL_SIDES = 120,
  PARAM_MOTION_LINE_YEARS = 121,
  PARAM_PLANET_GRID_SPACING = 122,
  PARAM_PLANET_CONTRAST_LOW = 123,
  PARAM_PLANET_CONTRAST_HIGH = 124,
  PARAM_FOUND_ID_2 = 125,
  PARAM_FOUND_HIT_KIND = 126,
  PARAM_MOTION_LINE_DAYS = 127,
  PARAM_CCD_CAMERA_COLUMNS = 128,
  PARAM_CCD_CAMERA_ROWS = 129,
  PARAM_CCD_CAMERA_CODE = 130,
  PARAM_CCD_FOCAL_LENGTH = 131,
  PARAM_DISPLAY_LIMITS = 132,
  PARAM_ZONE_NAME = 133,
  PARAM_USNO_EXTRACT_WIDTH = 134,  // usno_extract_size
  PARAM_USNO_EXTRACT_HEIGHT = 135,
  PARAM_HOME_OBJECT_NAME = 136,
  PARAM_PLANET_MAP_DENSITY = 137,
  PARAM_CLASS_HIGH_BOUNDS = 138,  // class_display
  PARAM_CLASS_LOW_BOUNDS = 139,
  PARAM_PLANET_MAP_RGB = 140,
  PARAM_ANIM_COUNT_1 = 141,
  PARAM_ANIM_COUNT_2 = 142,
  PARAM_INSTALLED_COMPONENTS = 144,
  PARAM_TRACK_FREQUENCY_2 = 145,
  PARAM_APERTURE_COUNT = 146,
  PARAM_IMAGE_LIMIT_1 = 147,
  PARAM_IMAGE_LIMIT_2 = 148,
  PARAM_IMAGE_INVERT = 149,
  PARAM_PLANET_NIGHT_BRIGHTNESS = 150,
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
