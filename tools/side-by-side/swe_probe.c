/* The peer of BM_PlanetPosition (bench/body_positions_bench.cpp): one
 * planet position (Mercury, Venus, Mars ... Neptune in turn) at a new date
 * each time, seen from the same site on the Earth, from Debian's libswe in
 * its file mode (the ephemeris files of swe-data) and in its analytic mode,
 * for dates spread over 1900-2100 and within 2026 from the same
 * pseudo-random sequence.  The place asked for is the one the program
 * computes: topocentric, astrometric (light time, no aberration, no light
 * deflection, no nutation), equatorial J2000.  Each case is run in two
 * patterns: "one", one planet at a new date each time, and "date", the
 * seven planets at one date and then the next date, as a chart asks for
 * them.  A third pattern, "steps", is that of a chart stepped through time
 * (BM_ChartBodiesDateByDate): the Sun, the Moon, the planets and Pluto at
 * one date, then a day later, from 1900 on and back to 1900 after 2100; it
 * has no dates within 2026 (the line says "steps" for its dates).  Prints
 * one line per case:
 *   <mode> <dates> <pattern> <microseconds per position>
 * Built and run by tools/side-by-side/planet-positions, by hand.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <swephexp.h>

static double seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
  const double min_time = argc > 1 ? atof(argv[1]) : 0.5;
  const char* path = argc > 2 ? argv[2] : "/usr/share/libswe/ephe";
  static const int planets[7] = {SE_MERCURY, SE_VENUS, SE_MARS, SE_JUPITER, SE_SATURN, SE_URANUS, SE_NEPTUNE};
  static const struct {
    const char* name;
    int flag;
  } modes[2] = {{"files", SEFLG_SWIEPH}, {"analytic", SEFLG_MOSEPH}};
  const double radians = 57.29577951308232;
  swe_set_ephe_path(path);
  /* The site of the benchmark: latitude 0.8, longitude 0.2 radians. */
  swe_set_topo(0.2 * radians, 0.8 * radians, 0.0);
  for (int by_date = 0; by_date <= 1; ++by_date)
  for (int m = 0; m < 2; ++m) {
    for (int one_year = 0; one_year <= 1; ++one_year) {
      const int32_t flags =
          modes[m].flag | SEFLG_EQUATORIAL | SEFLG_J2000 | SEFLG_NONUT | SEFLG_TOPOCTR | SEFLG_NOABERR | SEFLG_NOGDEFL;
      uint32_t seed = 12345;
      long n = 0;
      double sum = 0.0, start = seconds(), elapsed = 0.0;
      char error[AS_MAXCH];
      do {
        double jd = 0.0;
        for (int k = 0; k < 1001; ++k, ++n) {
          if (!by_date || n % 7 == 0) {
            seed = seed * 1664525u + 1013904223u;
            const double u = (double)(seed >> 8) / 16777216.0;
            jd = one_year ? 2461041.5 + u * 365.0 : 2415020.5 + u * 73049.0;
          }
          double xx[6];
          const int32_t got = swe_calc_ut(jd, planets[n % 7], flags, xx, error);
          if (got < 0) {
            fprintf(stderr, "swe_probe: %s\n", error);
            return 1;
          }
          /* The file mode falls back to the analytic one without its files. */
          if (m == 0 && !(got & SEFLG_SWIEPH)) {
            fprintf(stderr, "swe_probe: no ephemeris files in %s (apt-get install swe-data)\n", path);
            return 1;
          }
          sum += xx[0];
        }
        elapsed = seconds() - start;
      } while (elapsed < min_time);
      printf("%s %s %s %.4f\n", modes[m].name, one_year ? "2026" : "1900-2100", by_date ? "date" : "one",
             elapsed / (double)n * 1e6);
      if (sum == 12345.0) printf("\n"); /* keeps the sum */
    }
  }
  /* The chart stepped through time. */
  static const int bodies[10] = {SE_SUN,    SE_MOON,   SE_MERCURY, SE_VENUS,   SE_MARS,
                                 SE_JUPITER, SE_SATURN, SE_URANUS,  SE_NEPTUNE, SE_PLUTO};
  for (int m = 0; m < 2; ++m) {
    const int32_t flags =
        modes[m].flag | SEFLG_EQUATORIAL | SEFLG_J2000 | SEFLG_NONUT | SEFLG_TOPOCTR | SEFLG_NOABERR | SEFLG_NOGDEFL;
    long n = 0;
    double sum = 0.0, start = seconds(), elapsed = 0.0, jd = 2415020.5;
    char error[AS_MAXCH];
    do {
      for (int k = 0; k < 100; ++k) {
        for (int b = 0; b < 10; ++b, ++n) {
          double xx[6];
          if (swe_calc_ut(jd, bodies[b], flags, xx, error) < 0) {
            fprintf(stderr, "swe_probe: %s\n", error);
            return 1;
          }
          sum += xx[0];
        }
        jd += 1.0;
        if (jd >= 2488069.5) jd = 2415020.5;
      }
      elapsed = seconds() - start;
    } while (elapsed < min_time);
    printf("%s steps steps %.4f\n", modes[m].name, elapsed / (double)n * 1e6);
    if (sum == 12345.0) printf("\n");
  }
  swe_close();
  return 0;
}
