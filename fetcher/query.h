// The queries of the two web services.  Each service's address is a setting
// ("GSC_QUERY_SERVER" for the region queries, "USNOA_QUERY_SERVER" for the
// USNO-A queries): a server such as "host:port" (http is meant) or a base URL
// such as "https://host/prefix"; there is no built-in host.
#pragma once

#include <optional>
#include <string>

#include "platform/system/fetch_services.h"

constexpr const char* GSC_QUERY_PATH = "/cgi-bin/skyfetchquery.exe?";
constexpr const char* USNOA_QUERY_PATH = "/skycat/servers/usnoa_res?";

// Percent-encodes every byte but letters, digits and "-._~".
std::string percent_encode(const std::string& text);

// The base of a service's queries: the server setting with "http://" put in
// front when it names no scheme, then the service's path.  nullopt when the
// setting is empty.
std::optional<std::string> service_endpoint(const char* setting_key, const char* path);

// The query text of a region: the centre (RA and Dec in degrees; the RA is
// taken into 0..360 first) and the radius text (arcminutes) as the service
// reads them, e.g. (160, -15.5, "7.3") gives
// "ra=10%3A40%3A00&dec=%2D15%3A30%3A00&r1=0&r2=7.3&m1=0.0&m2=19.5&n=5000&submit2=Submit+Request".
// nullopt when the RA is not finite or the Dec is not within -90..90.
std::optional<std::string> region_query(double ra_degrees, double dec_degrees, const std::string& radius);

// The query of the USNO-A service around a query text of the window
// program's (its centre and radius), which goes in unchanged.
std::string usnoa_query(const std::string& query_text);
