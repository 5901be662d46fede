// The command table: every command id of the program, named once, with the
// family that runs it and, where its menu item shows a state, the rule that
// reads that state from the chart.
//
// A command id is the number a menu item, toolbar button, hotkey, chart
// button, panel, link or outside program sends.  The window program's view
// takes an id first: a table of its dispatcher (find by number, pick from a
// list, toggle a flag) or one of its own command families; every id that
// none of them takes goes to the engine's command executor, which hands it
// to one of its families.  Some ids are run by both: the view asks the user
// (a dialog, a typed text, a letter) and the executor makes the change.
//
// Adding a command is adding its constant here and its row to
// COMMAND_TABLE (engine/commands.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

struct CHART_INFO;
struct MENU_STATE;

// ---------------------------------------------------------------- families

// The command executor's families (engine/action.cpp hands each on).
enum ACTION_FAMILY : uint8_t {
  ACTION_UNKNOWN = 0,  // no command of the executor: result 0, nothing changes
  ACTION_VIEW,         // zoom, pan, centre, projection, orientation, viewpoint, time: the executor itself
  ACTION_OBSERVER,     // run_observer_command
  ACTION_DISPLAY,      // run_display_command
  ACTION_LANGUAGE,     // run_language_command
  ACTION_CATALOGUE,    // run_catalogue_command
};

// Who in the window program takes a command before the engine.  The view's
// dispatcher switches on the first six; an id of none of them goes to the
// engine.
enum COMMAND_FAMILY : uint8_t {
  FAMILY_NONE = 0,
  FAMILY_FILES,           // files and output
  FAMILY_INFO,            // help pages, information texts and computed lists
  FAMILY_POSITION,        // position, time and observer
  FAMILY_DISPLAY,         // display settings and menus
  FAMILY_SCOPE,           // telescope and modem
  FAMILY_OVERLAY,         // overlays, marks and the CCD frame
  FAMILY_DISPATCH_TABLE,  // taken whole by a table of the view's dispatcher
  FAMILY_VIEW_CASE,       // the dispatcher's own cases: the drive letter and the redraw requests
  FAMILY_FRAME,           // the main frame and the application (new chart, print, exit, help)
};

// ---------------------------------------------------------------- rows

// A menu state rule: sets what the item shows (grey, ticked, a state word, a
// value) from the chart.  arg is the row's label argument, counted up by
// one for each id of a range row after its first.
using MENU_STATE_RULE = void (*)(CHART_INFO* chart, int arg, MENU_STATE& state);

struct COMMAND_LABEL {
  int text = 0;  // the language text the item's state is shown in; a range row's first
  MENU_STATE_RULE rule = nullptr;
  int arg = 0;
};

struct COMMAND_ROW {
  int first;  // a range row holds the ids first..last, whose id carries a value
  int last;
  COMMAND_FAMILY view;
  ACTION_FAMILY executor;
  COMMAND_LABEL label;
};

constexpr COMMAND_ROW command(int id, COMMAND_FAMILY view, ACTION_FAMILY executor, COMMAND_LABEL label = {}) {
  return {id, id, view, executor, label};
}
constexpr COMMAND_ROW commands(int first, int last, COMMAND_FAMILY view, ACTION_FAMILY executor,
                               COMMAND_LABEL label = {}) {
  return {first, last, view, executor, label};
}

// The table, in ascending order of ids, no two rows sharing an id.
extern const COMMAND_ROW COMMAND_TABLE[];
extern const size_t COMMAND_TABLE_SIZE;

// The row of command id; null when no row holds it.
const COMMAND_ROW* command_row(int id);
// The row whose menu item shows its state in language text `text`; null
// when there is none.
const COMMAND_ROW* command_row_of_label(int text);

// ---------------------------------------------------------------- ids

// The framework's commands, which the main frame and the application take.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_APP_EXIT = 57665;
// F1 and the dialogs' Help buttons ask the main frame for the help topic.
constexpr int ID_HELP = 57670;
// Another program finished work for the chart: redraw it.
constexpr int ID_REDRAW_REQUEST = 2999;

// The program's own commands, by id, with the text of their menu item.
constexpr int CMD_OVERLAY_SELECT = 1;              // Select overlay
constexpr int CMD_OVERLAY_LARGEST_FIELD = 2;       // Largest field for the overlay
constexpr int CMD_OVERLAY_SMALLEST_FIELD = 3;      // Smallest field for the overlay
constexpr int CMD_OVERLAY_EDITOR = 4;              // Overlay editor
constexpr int CMD_OVERLAY_NEW = 5;                 // New overlay
constexpr int CMD_OVERLAY_DELETE = 6;              // Delete an overlay
constexpr int CMD_OVERLAY_DRAW_LINES = 8;          // Draw lines
constexpr int CMD_OVERLAY_DRAW_TEXT = 9;           // Draw text
constexpr int CMD_OVERLAY_DRAW_CIRCLES = 10;       // Draw circles
constexpr int CMD_USER_OBJECTS = 11;               // User objects
constexpr int CMD_OVERLAY_COLOUR = 12;             // Overlay colour
constexpr int CMD_ZOOM_LEVEL_DIALOG = 19;          // Zoom level
constexpr int CMD_GO_TO_RA_DEC = 21;               // RA and Dec
constexpr int CMD_FIND_MESSIER = 22;               // Messier
constexpr int CMD_FIND_NGC = 23;                   // NGC
constexpr int CMD_FIND_IC = 24;                    // IC
constexpr int CMD_FIND_CONSTELLATION = 25;         // Constellation
constexpr int CMD_FIND_OPEN_CLUSTER = 26;          // Open clusters
constexpr int CMD_FIND_GLOBULAR_CLUSTER = 27;      // Globular clusters
constexpr int CMD_FIND_COMET = 28;                 // Comets
constexpr int CMD_FIND_PLANET = 29;                // Find a planet
constexpr int CMD_FIND_COMET_OR_ASTEROID = 30;     // Comet or asteroid
constexpr int CMD_VIEW_DIRECTION = 31;             // View direction
constexpr int CMD_FIND_BAYER_FLAMSTEED = 41;       // Bayer or Flamsteed star
constexpr int CMD_FIND_HR = 42;                    // Bright Star Catalogue (HR)
constexpr int CMD_FIND_SAO = 43;                   // SAO
constexpr int CMD_FIND_PPM = 44;                   // PPM
constexpr int CMD_FIND_HD = 45;                    // HD
constexpr int CMD_FIND_TYCHO_GSC = 46;             // Tycho or GSC star
constexpr int CMD_FIND_COMMON_STAR_NAME = 47;      // Common star names
constexpr int CMD_FIND_GCVS = 48;                  // GCVS star
constexpr int CMD_FIND_NSV = 49;                   // NSV
constexpr int CMD_FIND_DOUBLE_STAR = 50;           // Double stars
constexpr int CMD_FIND_SUPERNOVA = 51;             // Supernova
constexpr int CMD_FIND_DURCHMUSTERUNG = 52;        // Durchmusterung
constexpr int CMD_FIND_HIPPARCOS = 53;             // Hipparcos
constexpr int CMD_FIND_NEARBY_STAR = 54;           // Nearby stars
constexpr int CMD_FIND_PGC = 61;                   // PGC
constexpr int CMD_FIND_UGC = 62;                   // UGC
constexpr int CMD_FIND_MCG = 63;                   // MCG
constexpr int CMD_FIND_GALAXY_INDEX_2 = 64;        // Galaxy, second cross-index
constexpr int CMD_FIND_CGCG = 65;                  // CGCG
constexpr int CMD_FIND_MARKARIAN = 66;             // Markarian
constexpr int CMD_FIND_ACO_CLUSTER = 67;           // Rich cluster (ACO)
constexpr int CMD_FIND_ZWICKY_CLUSTER = 68;        // Zwicky cluster
constexpr int CMD_FIND_GALAXY_NAME = 69;           // Galaxy names
constexpr int CMD_FIND_HICKSON = 70;               // Hickson
constexpr int CMD_FIND_GALAXY_INDEX_6 = 71;        // Galaxy, sixth cross-index
constexpr int CMD_FIND_HII_REGION = 80;            // HII region
constexpr int CMD_FIND_LBN = 81;                   // Bright nebula (LBN)
constexpr int CMD_FIND_PK = 82;                    // Planetary nebula (PK)
constexpr int CMD_FIND_REFLECTION_NEBULA = 83;     // Reflection nebula
constexpr int CMD_FIND_BARNARD = 84;               // Barnard dark nebula
constexpr int CMD_FIND_NEBULA = 85;                // Nebulae
constexpr int CMD_FIND_ABELL_PLANETARY = 86;       // Abell planetary nebula
constexpr int CMD_SITE_LONGITUDE = 101;            // Longitude
constexpr int CMD_SITE_LATITUDE = 102;             // Latitude
constexpr int CMD_SITE_HEIGHT = 103;               // Height
constexpr int CMD_SET_TIME = 105;                  // Set time
constexpr int CMD_OBSERVER_BODY = 106;             // Observer's body
constexpr int CMD_ZOOM_LEVEL_WIDTH = 107;          // the field width of the current zoom level
constexpr int CMD_SCOPE_SETUP = 108;               // Telescope set-up
constexpr int CMD_STAR_COLOURS_BY_SPECTRUM = 121;  // Star colours by spectrum
constexpr int CMD_STAR_OUTLINES = 122;             // Star outlines
constexpr int CMD_PLANET_CONTRAST_LOW = 123;       // Contrast, low value
constexpr int CMD_PLANET_CONTRAST_HIGH = 124;      // Contrast, high value
constexpr int CMD_PLANET_CONTRAST_VALUE = 125;     // Contrast value
constexpr int CMD_STAR_LABELS_BAYER = 126;         // Bayer-letter labels, three states
constexpr int CMD_STAR_LABELS_FLAMSTEED = 127;     // Flamsteed-number labels, three states
constexpr int CMD_STAR_LABELS_SAO = 128;           // SAO-number labels, three states
constexpr int CMD_STAR_LABELS_PPM = 129;           // PPM-number labels, three states
constexpr int CMD_STAR_LABELS_NUMBER = 130;        // star-number labels, three states
constexpr int CMD_STAR_DISPLAY = 140;              // Stars
constexpr int CMD_MAG_LIMITS_FAINTER = 141;        // Fainter limit
constexpr int CMD_MAG_LIMITS_BRIGHTER = 142;       // Brighter limit
constexpr int CMD_CHART_BORDER = 143;              // Chart border
constexpr int CMD_LEGEND_DIALOG = 144;             // Legend
constexpr int CMD_CCD_FRAMES = 145;                // CCD frames
constexpr int CMD_INVERSION_DIALOG = 146;          // Inversion
constexpr int CMD_NIGHT_VISION = 147;              // Night vision
constexpr int CMD_MEASUREMENTS = 148;              // Measurements
constexpr int CMD_TEST_FLAG = 172;                 // Test flag
constexpr int CMD_TIME_STEP = 181;                 // Time step
constexpr int CMD_ANIMATION = 182;                 // Animation
constexpr int CMD_STEP_REVERSE = 183;              // Reverse the step
constexpr int CMD_STEP_FASTER = 184;               // Step faster
constexpr int CMD_STEP_SLOWER = 185;               // Step slower
constexpr int CMD_FOLLOW_CLOCK = 186;              // Follow the clock
constexpr int CMD_TRACKS_DELETE = 188;             // Delete tracks
constexpr int CMD_TRACKS = 189;                    // Tracks
constexpr int CMD_EPHEMERIS = 190;                 // Ephemeris
constexpr int CMD_HELP_CONTENTS = 2000;            // Contents
constexpr int CMD_HELP_FIRST_PAGE = 2001;          // First page
constexpr int CMD_HELP_KEYS = 2002;                // Keys
constexpr int CMD_DATE_INFORMATION = 2003;         // Date and time information
constexpr int CMD_HELP_ABOUT = 2004;               // About the program
constexpr int CMD_OBJECT_MORE = 2005;              // More about the object
constexpr int CMD_TIME_NOW = 2006;                 // Now
constexpr int CMD_GO_TO_ALT_AZ = 2007;             // Altitude and azimuth
constexpr int CMD_OBJECT_LIST = 2008;              // Object list
constexpr int CMD_COMET_ELEMENTS = 2009;           // Comet elements
constexpr int CMD_SCOPE_READ = 2010;               // Read the telescope
constexpr int CMD_SCOPE_SLEW_TO_CENTRE = 2011;     // Slew to the centre
constexpr int CMD_CCD_FRAME_PANEL = 2013;          // posted by the CCD-frame panel
constexpr int CMD_TIME_NEAREST_0H = 2016;          // Nearest 0h UT
constexpr int CMD_CENTRE_OPPOSITE_SUN = 2017;      // Opposite the Sun
constexpr int CMD_ZENITH_MODE_TOGGLE = 2018;       // Zenith mode
constexpr int CMD_FIND_BY_NAME = 2019;             // Object by name
constexpr int CMD_FULL_DATA = 2020;                // Full data
constexpr int CMD_LANGUAGE_1 = 2021;               // Language 1
constexpr int CMD_MARGINS = 2022;                  // Margins
constexpr int CMD_POSTSCRIPT_FILE = 2023;          // PostScript file
constexpr int CMD_ZOOM_IN = 2025;                  // Zoom in
constexpr int CMD_ZOOM_OUT = 2026;                 // Zoom out
constexpr int CMD_WHOLE_ZOOM_LEVELS = 2027;        // Whole zoom levels
constexpr int CMD_LANGUAGE_2 = 2028;               // Language 2
constexpr int CMD_GO_TO_ECLIPTIC = 2029;           // Ecliptic position
constexpr int CMD_GO_TO_GALACTIC = 2030;           // Galactic position
constexpr int CMD_SECOND_MENU_SET = 2031;          // Second menu set
constexpr int CMD_SETTINGS_LINE = 2032;            // Settings line
constexpr int CMD_LANGUAGE_3 = 2033;               // Language 3
constexpr int CMD_LANGUAGE_4 = 2034;               // Language 4
constexpr int CMD_IMAGE_PANEL_REQUEST = 2035;      // Image panel request
constexpr int CMD_COLOUR_PRINTING = 2036;          // Colour printing
constexpr int CMD_TYPED_DATE = 2037;               // Date
constexpr int CMD_ROTATE_CHART = 2038;             // Rotate chart
constexpr int CMD_SCOPE_TIMEOUT = 2039;            // Telescope time-out
constexpr int CMD_CCD_FRAME_OPTIONS = 2040;        // CCD frame options
constexpr int CMD_DISPLAY_FLAG_2041 = 2041;        // Display flag 2041
constexpr int CMD_RESCALE_FACTOR = 2043;           // Rescale factor
constexpr int CMD_FIND_VARIABLE_STAR = 2046;       // Variable star
constexpr int CMD_CHART_BORDER_FLAG = 2047;        // Chart border
constexpr int CMD_FIND_ASTEROID_OR_COMET = 2048;   // Asteroid or comet
constexpr int CMD_SURVEY_PLATE = 2049;             // Sky-survey plate
constexpr int CMD_USER_CATALOGUE_LIST = 2050;      // User catalogue list
constexpr int CMD_MOTION_LINE_DAYS = 2051;         // Motion lines
constexpr int CMD_IMPORT_ELEMENTS = 2052;          // Comet and asteroid elements
constexpr int CMD_IMAGE_LIST_ENTRY = 2053;         // Image list entry
constexpr int CMD_ASTEROID_PROGRAM = 2054;         // Asteroid program
constexpr int CMD_DRAW_DIRECT = 2055;              // Draw straight to the window
constexpr int CMD_BITMAP_FILE = 2056;              // Bitmap file
constexpr int CMD_CATALOGUE_EXTRACTION = 2057;     // Catalogue extraction
constexpr int CMD_ALMANAC_SUN_MOON = 2058;         // Almanac: Sun and Moon
constexpr int CMD_ALMANAC_PLANETS = 2059;          // Almanac: planets
constexpr int CMD_ALMANAC_PLANETS_2 = 2060;        // Almanac: planets 2
constexpr int CMD_ALMANAC_TWILIGHT = 2061;         // Almanac: twilight
constexpr int CMD_ALMANAC_RISE_SET = 2062;         // Almanac: rise and set
constexpr int CMD_ALMANAC_MOON_PHASES = 2063;      // Almanac: Moon phases
constexpr int CMD_ALMANAC_COMETS = 2064;           // Almanac: comets
constexpr int CMD_ALMANAC_ASTEROIDS = 2065;        // Almanac: asteroids
constexpr int CMD_GRS_LONGITUDE = 2066;            // Great Red Spot longitude
constexpr int CMD_LAYER_FIRST = 2067;              // layer bit k = id - first
constexpr int CMD_LAYER_LAST = 2082;
constexpr int CMD_PROJECTION_PLATE_CARREE = 2083;                  // Plate carree
constexpr int CMD_PROJECTION_ORTHOGRAPHIC = 2084;                  // Orthographic
constexpr int CMD_PROJECTION_GNOMONIC = 2085;                      // Gnomonic
constexpr int CMD_PROJECTION_STEREOGRAPHIC = 2086;                 // Stereographic
constexpr int CMD_PROJECTION_LINEAR = 2087;                        // Linear (6)
constexpr int CMD_PROJECTION_AZIMUTHAL = 2088;                     // Azimuthal equidistant
constexpr int CMD_PROJECTION_FIRST = CMD_PROJECTION_PLATE_CARREE;  // projection type = id - first + 1
constexpr int CMD_PROJECTION_LAST = CMD_PROJECTION_AZIMUTHAL;
constexpr int CMD_PRINT_POSTSCRIPT = 2090;      // Print through PostScript
constexpr int CMD_LANGUAGE_5 = 2091;            // Language 5
constexpr int CMD_LANGUAGE_6 = 2092;            // Language 6
constexpr int CMD_LANGUAGE_7 = 2093;            // Language 7
constexpr int CMD_LANGUAGE_8 = 2094;            // Language 8
constexpr int CMD_LABEL_OUTLINES = 2095;        // Label outlines
constexpr int CMD_COLOUR_MODE_2 = 2096;         // Colour mode 2
constexpr int CMD_DISPLAY_OPTION_FIRST = 2097;  // three-state display cycle of bit k = id - first
constexpr int CMD_DISPLAY_OPTION_LAST = 2112;
constexpr int CMD_FINDER_RINGS = 2113;        // Finder rings
constexpr int CMD_CROSS_HAIR = 2114;          // Cross-hair
constexpr int CMD_DISTANCE_AND_ANGLE = 2115;  // Distance and position angle
constexpr int CMD_FOLLOW_OBJECT = 2116;       // Follow the object
constexpr int CMD_SAVE_MARK_FILE = 2117;      // Save mark file
constexpr int CMD_SATELLITE_ELEMENTS = 2118;  // Satellite elements
constexpr int CMD_SURVEY_IMAGE_FILE = 2119;   // Sky-survey image file
constexpr int CMD_FIND_SATELLITE = 2120;      // Artificial satellite
constexpr int CMD_MOVING_VIEWPOINT = 2126;    // Moving viewpoint
constexpr int CMD_VIEWPOINT_STEP = 2127;      // Viewpoint step
constexpr int CMD_GRID_MARKING_FIRST = 2128;  // grid-marking records 5 to 7
constexpr int CMD_GRID_MARKING_LAST = 2130;
constexpr int CMD_MAG_LABELS_TO = 2131;      // Magnitude labels to
constexpr int CMD_SCOPE_HAND_PAD = 2132;     // Hand pad
constexpr int CMD_SCOPE_PAD_POLL = 2133;     // posted by the hand pad
constexpr int CMD_CENTRE_ZENITH = 2134;      // Zenith
constexpr int CMD_EPHEMERIS_COLUMNS = 2135;  // Ephemeris columns
constexpr int CMD_COLOUR_MODE_3 = 2136;      // Colour mode 3
constexpr int CMD_COLOUR_SCHEME = 2137;      // Colour scheme
constexpr int CMD_RECENT_CHANGES = 2138;     // Recent changes
constexpr int CMD_CLOSE_APPROACH = 2139;     // Close approach
constexpr int CMD_ECLIPSE = 2140;            // Eclipse
constexpr int CMD_EARTH_MAP = 2141;          // Earth map
constexpr int CMD_APPROACH_PREVIOUS = 2142;  // Previous approach
constexpr int CMD_APPROACH_NEXT = 2143;      // Next approach
constexpr int CMD_ECLIPSE_PENUMBRA = 2144;   // Eclipse penumbra
constexpr int CMD_ECLIPSE_UMBRA = 2145;      // Eclipse umbra
constexpr int CMD_ASTROMETRY = 2146;         // Astrometry of an observation file
constexpr int CMD_INVERSION_FIRST = 2147;    // inversion = id - first
constexpr int CMD_INVERSION_LAST = 2150;
constexpr int CMD_ZENITH_MODE_FIRST = 2151;  // zenith mode = id - first
constexpr int CMD_ZENITH_MODE_LAST = 2154;
constexpr int CMD_EARTH_MAP_PLACES = 2155;  // Earth map places
constexpr int CMD_SITE_DIALOG = 2156;       // Site
constexpr int CMD_ATMOSPHERE_FIRST = 2157;  // atmosphere 1 to 3
constexpr int CMD_ATMOSPHERE_LAST = 2159;
constexpr int CMD_GEOCENTRIC = 2160;             // Geocentric
constexpr int CMD_IMAGE_LIST_REQUEST = 2161;     // Image list request
constexpr int CMD_LANGUAGE_LETTER_FIRST = 2162;  // language letters j to z
constexpr int CMD_LANGUAGE_LETTER_LAST = 2178;
constexpr int CMD_SCOPE_UPLOAD_STAR = 2179;    // Upload the star to the telescope
constexpr int CMD_FIXED_MAG_LIMITS = 2180;     // Fixed magnitude limits
constexpr int CMD_TOOLBAR_PICTURE_SET = 2181;  // Toolbar picture set
constexpr int CMD_MPCORB_DATA = 2182;          // MPCORB asteroid data
constexpr int CMD_PAN_FIRST = 2183;            // pan in a 3 x 3 grid, k = id - first
constexpr int CMD_PAN_LAST = 2191;
constexpr int CMD_CENTRE_BODY_FIRST = 2200;  // centre on body id - first
constexpr int CMD_CENTRE_BODY_LAST = 2249;
constexpr int CMD_ZOOM_BY_FIRST = 2250;  // zoom by id - CMD_ZOOM_BY_NONE levels
constexpr int CMD_ZOOM_BY_LAST = 2299;
constexpr int CMD_ZOOM_BY_NONE = 2275;
constexpr int CMD_ALMANAC_EVENTS = 2301;            // Almanac: events
constexpr int CMD_SURVEY_REQUEST = 2307;            // Sky-survey request
constexpr int CMD_TOOLBAR_DIALOG = 2308;            // Toolbar
constexpr int CMD_PLANET_MAP_VARIANT = 2309;        // Planet map variant
constexpr int CMD_GO_TO_COUNTRY = 2310;             // Go to a country
constexpr int CMD_OBJECTS_ON_MAP = 2311;            // Objects on the map
constexpr int CMD_OBJECTS_IN_FIELD = 2312;          // Objects in the field
constexpr int CMD_OVERLAY_LIST = 2313;              // Overlay list
constexpr int CMD_SCOPE_TYPE = 2314;                // Telescope type
constexpr int CMD_SURFACE_FEATURES = 2315;          // Surface features
constexpr int CMD_OBJECTS_BY_MAGNITUDE = 2316;      // Object list by magnitude
constexpr int CMD_OBJECTS_ON_CHART = 2317;          // List of objects on the chart
constexpr int CMD_PLANET_OPTIONS = 2318;            // Planet options
constexpr int CMD_DISPLAY_FLAG_2351 = 2351;         // Display flag 2351
constexpr int CMD_IMAGE_TO_COMPANION = 2355;        // Image to the companion program
constexpr int CMD_OVERLAY_EDITOR_APPLY = 2356;      // posted by the overlay editor
constexpr int CMD_PLACE_NAME = 2357;                // Place name
constexpr int CMD_TEXT_VARIANT = 2358;              // Text variant
constexpr int CMD_SATELLITE_PASSES = 2359;          // Satellite passes
constexpr int CMD_INFORMATION_WINDOW = 2361;        // Information window
constexpr int CMD_EVENT_TABLES = 2362;              // Event tables
constexpr int CMD_ECLIPSE_MAP_INTERVAL = 2363;      // Eclipse map interval (minutes)
constexpr int CMD_PLANET_MAP_CONTRAST_LOW = 2364;   // Map contrast low
constexpr int CMD_PLANET_MAP_CONTRAST_HIGH = 2365;  // Map contrast high
constexpr int CMD_MARK_USER_OBJECT = 2366;          // Mark the user object
constexpr int CMD_SPIN_PLUS = 2367;                 // Spin +
constexpr int CMD_SPIN_MINUS = 2368;                // Spin -
constexpr int CMD_FOCUS_FIRST = 2369;               // focuser: in, stop, out, fast, slow
constexpr int CMD_FOCUS_LAST = 2373;
constexpr int CMD_NEXT_BITMAP_FILE = 2374;        // Next bitmap file
constexpr int CMD_OBSERVER_OBJECT = 2375;         // Observer object
constexpr int CMD_INSTALL_DATA = 2376;            // Install data components
constexpr int CMD_OBSERVER_ON_MINOR_BODY = 2377;  // Observer on a comet or asteroid
constexpr int CMD_FETCH_REGION = 2378;            // Fetch region from the web
constexpr int CMD_IMAGE_OPTIONS = 2379;           // Image options
constexpr int CMD_ZOOM_TO_FIRST = 2380;           // zoom to level id - first + 1
constexpr int CMD_ZOOM_TO_LAST = 2399;
constexpr int CMD_ECLIPSE_MAP = 2400;           // Eclipse map
constexpr int CMD_USNO_A_REQUEST_FIRST = 2401;  // USNO-A requests 1 to 4
constexpr int CMD_USNO_A_REQUEST_LAST = 2404;
constexpr int CMD_USER_CATALOGUES = 2405;       // User catalogues
constexpr int CMD_ECLIPSE_OPTION_FIRST = 2406;  // eclipse option = id - first
constexpr int CMD_ECLIPSE_OPTION_LAST = 2409;
constexpr int CMD_USNO_A_FILES = 2410;              // USNO-A files
constexpr int CMD_FETCH_FIELD = 2411;               // Fetch the field from the web
constexpr int CMD_TIME_ZONE = 2412;                 // Time zone
constexpr int CMD_USNO_A2_EXTRACTION = 2413;        // USNO-A2 extraction
constexpr int CMD_USNO_A2_FIELD_EXTRACTION = 2414;  // USNO-A2 extraction of the field
constexpr int CMD_SHOW_FETCHED_STARS = 2415;        // Show the fetched stars
constexpr int CMD_MODEM_TIME = 2500;                // Modem time
constexpr int CMD_MODEM_BAUD_RATE = 2501;           // Modem baud rate
constexpr int CMD_USER_CATALOGUE_OPTIONS = 2502;    // User catalogue options
constexpr int CMD_TIME_STEP_PANEL = 2503;           // Time-step panel
constexpr int CMD_TIME_STEP_PANEL_APPLY = 2504;     // posted by the time-step panel
constexpr int CMD_SCREEN_FONT = 2505;               // Screen font
constexpr int CMD_PRINTER_FONT = 2506;              // Printer font
constexpr int CMD_NEXT_USER_OBJECT = 2507;          // Next user object
constexpr int CMD_FIND_IN_USER_CATALOGUE = 2508;    // In a user catalogue
constexpr int CMD_FORMATS = 2509;                   // Formats
constexpr int CMD_CENTRE_BODY_2_FIRST = 2600;       // centre on body 50 + id - first
constexpr int CMD_CENTRE_BODY_2_LAST = 2649;
constexpr int CMD_DRIVE_LETTER = 2998;           // the catalogue disc's drive letter, sent from outside
constexpr int CMD_IDENTIFY_REDRAW = 9999;        // redraw, from the right-click handling and F5
constexpr int CMD_MARK_LOAD = 32769;             // Load mark
constexpr int CMD_SAVE_AS_MARK = 32770;          // Save chart as mark
constexpr int CMD_MARK_DELETE = 32771;           // Delete mark
constexpr int CMD_OVERLAY_TOGGLE_SHOWN = 65534;  // an overlay shown or hidden, picked from the list
