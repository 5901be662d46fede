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
#include <QDir>
#include <QNetworkProxyFactory>

#include <cstdio>
#include <string>

#include "fetcher/command_line.h"
#include "fetcher/fetch.h"
#include "fetcher/query.h"
#include "fetcher/query_result_converter.h"
#include "fetcher/settings_file.h"
#include "platform/files/paths.h"
#include "platform/files/working_folder.h"
#include "platform/system/startup.h"

namespace {

// The raw answer of a region query, in the working folder while it is
// converted.
constexpr const char* kRegionAnswer = "temp.dat";

void print_usage(std::FILE* to) {
  std::fputs("usage: skyfetch ra dec radius\n", to);
  std::fputs("       skyfetch -g[a] url outfile\n", to);
  std::fputs("       skyfetch -g[a] !query outfile\n\n", to);
  std::fputs("The first form asks the region service for the stars of a circle: ra and dec\n", to);
  std::fputs("in decimal degrees (0 to 360, -90 to 90), radius in decimal arcminutes (above\n", to);
  std::fputs("0, at most 10800).  The converted answer is added to skyfetch.dat in the\n", to);
  std::fputs("working folder when it is the service's table.  For example\n\n", to);
  std::fputs("  skyfetch 160 -15.5 7.3\n\n", to);
  std::fputs("fetches a circle 7.3 arcminutes in radius at RA 160 (10h 40m), dec -15.5.\n", to);
  std::fputs("-g writes the answer of url (or with !query, of the USNO-A service) to\n", to);
  std::fputs("outfile; -ga adds it after the file's old contents.\n\n", to);
  std::fputs("The settings GSC_QUERY_SERVER, USNOA_QUERY_SERVER and SKYFETCH_TIMEOUT_MS are\n", to);
  std::fputs("read from text/zorva.dat in the working folder ($ZORVA_HOME, else\n", to);
  std::fputs("~/.local/share/zorva7).  Exit code: 0 done, 1 refused or a bad command line,\n", to);
  std::fputs("2 failed.\n", to);
}

// A bad command line: the usage on stderr and the exit code of a refusal.
int bad_command_line(const char* why) {
  std::fprintf(stderr, "skyfetch: %s\n\n", why);
  print_usage(stderr);
  return FETCH_REFUSED;
}

int finish(int result) {
  std::printf("Returned: %d\n", result);
  std::fflush(stdout);
  if (result == FETCH_OK && !NotifyMainWindow())
    std::fprintf(stderr, "skyfetch: no Zorva7 runs on this working folder; it shows the data when it next draws\n");
  return result;
}

int raw_mode(const char* option, const char* target, const char* output) {
  FetchOptions options;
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

int region_mode(const RegionRequest& region) {
  const char* ra_text = region.ra_text.c_str();
  const char* dec_text = region.dec_text.c_str();
  const auto query = region_query(region.ra, region.dec, region.radius_text.c_str());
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
  FetchOptions options;
  options.timeout_ms = fetch_timeout_ms();
  int result = FetchUrl(url, kRegionAnswer, options);
  if (result == FETCH_OK && ConvertQueryResult("skyfetch.dat", kRegionAnswer, "ab") != 0) result = FETCH_FAILED;
  // The raw answer (up to a gigabyte) is not kept.
  platform::remove_file(kRegionAnswer);
  return finish(result);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  platform::use_c_number_format();
  // Direct or through a proxy, as the system is set up.
  QNetworkProxyFactory::setUseSystemConfiguration(true);
  const SkyfetchCommand command = read_command_line(argc, argv);
  if (command.kind == SkyfetchCommand::HELP) {
    print_usage(stdout);
    return 0;
  }
  if (command.kind == SkyfetchCommand::BAD) return bad_command_line(command.error.c_str());
  // The settings and skyfetch.dat are the window program's, in its working
  // folder; an output file named on the command line is where the caller
  // meant it, in the folder skyfetch was started in.
  std::string output = command.output;
  if (command.kind == SkyfetchCommand::RAW && !output.empty() && output[0] != '/') {
    output = QDir::current().absoluteFilePath(QString::fromStdString(output)).toStdString();
  }
  std::string error;
  if (!platform::enter_working_folder(&error)) {
    std::fprintf(stderr, "skyfetch: the working folder cannot be used: %s\n", error.c_str());
    return FETCH_FAILED;
  }
  install_fetch_settings();
  if (command.kind == SkyfetchCommand::RAW) return raw_mode(command.option.c_str(), command.target.c_str(), output.c_str());
  return region_mode(command.region);
}
