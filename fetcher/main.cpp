// skyfetch: fetches the star-catalogue data of a region of sky from a web
// service and tells the running window program to redraw.
//   skyfetch ra dec radius         region query; the converted answer is
//                                  added to skyfetch.dat
//   skyfetch -g[a] url outfile     the answer of url into outfile ('a': added
//                                  after its old contents)
//   skyfetch -g[a] !query outfile  the USNO-A service's answer to query
// The exit code is the fetch result (0 done, 1 refused, 2 failed); the
// window program is told to redraw only after a fetch that worked.
#include <QCoreApplication>
#include <QNetworkProxyFactory>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fetcher/convert.h"
#include "fetcher/fetch.h"
#include "fetcher/query.h"
#include "fetcher/settings_file.h"
#include "platform/startup.h"

namespace {

void print_usage() {
  std::fputs("SKYFETCH needs the RA (in decimal degrees),  dec (in decimal degrees),\n", stdout);
  std::fputs("and radius of the desired area (in decimal arcminutes) as command\n", stdout);
  std::fputs("line arguments.  For example:\n\n", stdout);
  std::fputs("skyfetch 160 -15.5 7.3\n\n", stdout);
  std::fputs("would extract a circle of data 7.3 arcminutes in radius at RA=160\n", stdout);
  std::fputs("(10h 40m),  dec -15.5.  The data would be appended to SKYFETCH.DAT.\n", stdout);
}

int finish(int result) {
  std::printf("Returned: %d\n", result);
  std::fflush(stdout);
  if (result == FETCH_OK) NotifyMainWindow();
  return result;
}

int raw_mode(const char* option, const char* target, const char* output) {
  FETCH_OPTIONS options;
  options.append = option[2] == 'a';
  options.timeout_ms = fetch_timeout_ms();
  std::string url = target;
  if (target[0] == '!') {
    const auto endpoint = service_endpoint(USNOA_SERVER_SETTING, USNOA_QUERY_PATH);
    if (!endpoint) {
      std::fprintf(stderr, "skyfetch: the setting %s names no server\n", USNOA_SERVER_SETTING);
      return finish(FETCH_REFUSED);
    }
    url = *endpoint + usnoa_query(target + 1);
  }
  return finish(FetchUrl(url, output, options));
}

int region_mode(const char* ra_text, const char* dec_text, const char* radius) {
  const auto query = region_query(std::atof(ra_text), std::atof(dec_text), radius);
  if (!query) {
    std::fprintf(stderr, "skyfetch: the centre %s %s is not a place in the sky\n", ra_text, dec_text);
    return finish(FETCH_REFUSED);
  }
  const auto endpoint = service_endpoint(GSC_SERVER_SETTING, GSC_QUERY_PATH);
  if (!endpoint) {
    std::fprintf(stderr, "skyfetch: the setting %s names no server\n", GSC_SERVER_SETTING);
    return finish(FETCH_REFUSED);
  }
  const std::string url = *endpoint + *query;
  std::printf("%s\n", url.c_str());
  FETCH_OPTIONS options;
  options.timeout_ms = fetch_timeout_ms();
  int result = FetchUrl(url, "temp.dat", options);
  if (result == FETCH_OK && ConvertQueryResult("skyfetch.dat", "temp.dat", "ab") != 0) result = FETCH_FAILED;
  return finish(result);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  platform::use_c_number_format();
  install_fetch_settings();
  // Direct or through a proxy, as the system is set up.
  QNetworkProxyFactory::setUseSystemConfiguration(true);
  if (argc < 4) {
    print_usage();
    return 0;
  }
  if (argc == 4 && std::strncmp(argv[1], "-g", 2) == 0) return raw_mode(argv[1], argv[2], argv[3]);
  return region_mode(argv[1], argv[2], argv[3]);
}
