// The settings that name the two web services of the catalogue fetcher
// skyfetch: a server such as "host:port" (http is meant) or a base URL such
// as "https://host/prefix"; there is no built-in host.  skyfetch reads them;
// Zorva7 checks them before it starts skyfetch.
#pragma once

// The region service (the stars of a circle of sky).
constexpr const char* GSC_SERVER_SETTING = "GSC_QUERY_SERVER";
// The USNO-A service (the raw queries that begin with '!').
constexpr const char* USNOA_SERVER_SETTING = "USNOA_QUERY_SERVER";
