// Renders a PostScript or PDF file to a PNG with ghostscript, for tests
// that look at the pixels of a page.  gs is started with an argument list
// (never through a shell) and waited for with a time-out.
#pragma once

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

// Runs gs on `input` and writes page 1 to `png` at `dpi` (device "png16m",
// or "pnggray"), with `extra` options before the input; true when gs ran
// and ended with status 0 within 60 s.
inline bool render_with_ghostscript(const std::string& input, const std::string& png, int dpi,
                                    const std::string& device = "png16m", const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {"gs",
                                   "-dSAFER",
                                   "-dBATCH",
                                   "-dNOPAUSE",
                                   "-q",
                                   "-sDEVICE=" + device,
                                   "-r" + std::to_string(dpi),
                                   "-dFirstPage=1",
                                   "-dLastPage=1",
                                   "-sOutputFile=" + png};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(input);
  const std::optional<int> status = run_program(args, 60);
  return status && *status == 0;
}

// Writes the text of every page of `input` to `txt` (ghostscript's
// "txtwrite" device: words as the page places them, blanks as tabs); true
// when gs ran and ended with status 0 within 60 s.
inline bool extract_text_with_ghostscript(const std::string& input, const std::string& txt) {
  const std::vector<std::string> args = {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=txtwrite",
                                         "-sOutputFile=" + txt, input};
  const std::optional<int> status = run_program(args, 60);
  return status && *status == 0;
}

}  // namespace testing_support
