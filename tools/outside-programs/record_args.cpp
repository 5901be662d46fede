// A stand-in for the outside programs that the chart commands start (the
// PostScript interpreter, the asteroid program, the companion program and
// the catalogue fetcher), for tests:
//
//   record_args [arguments...]
//
// Writes its arguments, one a line, to the file named by the environment
// variable ZORVA_RECORDED_ARGS (else "recorded_args.txt" in the current
// folder).  The file appears whole: it is written under a temporary name
// and renamed.  Exit status 0, or 1 when the file cannot be written.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* chosen = std::getenv("ZORVA_RECORDED_ARGS");
  const std::string target = chosen && *chosen ? chosen : "recorded_args.txt";
  const std::string temporary = target + ".part";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) return 1;
  for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  if (std::fclose(out) != 0) return 1;
  return std::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : 1;
}
