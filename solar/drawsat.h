// Artificial satellites: the satellite layer from two-line element files,
// name look-up, passes over the observer and the position stream.
#pragma once

struct CHART_INFO;
struct ORBIT_ELEMENTS;

// -1 when the element file does not open.
int draw_satellites(CHART_INFO* chart, const char* element_file, double jd, double previous_jd);
// 0 found, 1 not found, -1 file missing.
int find_satellite_by_name(CHART_INFO* chart, const char* element_file, const char* name, double* out);
void get_satellite_loc(CHART_INFO* chart, double jd, double out[2]);
// Kind of the next pass (0 or more); -1 when there is none or the observer is not on the Earth.
int find_satellite_pass(CHART_INFO* chart, double jd_from, double jd_to, ORBIT_ELEMENTS* orbit, double times[3],
                        double standard_magnitude);
int search_satellite_passes(CHART_INFO* chart, const char* pattern, double days, double limit_a, double limit_b,
                            double max_magnitude, int visible_only);
int list_satellite_passes(CHART_INFO* chart);
int make_position_sentence(CHART_INFO* chart, char* out, double seconds);
