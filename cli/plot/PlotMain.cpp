// lr51-plot: draws the picture of `lr51 plot`, which runs it. A program of its own so
// that lr51 loads Qt only for a picture: linked into lr51, Qt's libraries made every
// command start some 4.6 ms later.
//
//   lr51-plot png|svg 0|1 INPUT OUTPUT       (1: the histogram of a log)
//
// Status 0 with the picture written; else 1 with the reason as the last line of standard
// error, 2 for a command line that is none of these; 128 + the signal's number when a
// signal ended it.

#include <cstdio>
#include <string>

#include "cli/plot/DrawPlot.h"
#include "shell/process/StopSignals.h"

int main(int argc, char** argv) {
  // First, before Qt starts its threads: SIGINT, SIGTERM and SIGHUP (and SIGTERM when
  // lr51 ends: StartChild) end the drawing at once, without the picture's temporary
  // file; a write beyond a file-size limit is refused and told (EFBIG).
  const lr51::StopSignals signals;
  if (argc != 5) {
    std::fputs("usage: lr51-plot png|svg 0|1 INPUT OUTPUT (run by lr51 plot)\n", stderr);
    return 2;
  }
  const std::string format = argv[1], histogram = argv[2];
  if ((format != "png" && format != "svg") || (histogram != "0" && histogram != "1")) {
    std::fputs("usage: lr51-plot png|svg 0|1 INPUT OUTPUT (run by lr51 plot)\n", stderr);
    return 2;
  }
  lr51::cli::PlotRequest request;
  request.format =
      format == "svg" ? lr51::cli::PictureFormat::kSvg : lr51::cli::PictureFormat::kPng;
  request.histogram = histogram == "1";
  request.inputPath = argv[3];
  request.outputPath = argv[4];
  const std::string error = lr51::plot::DrawPlot(request);
  if (error.empty()) return 0;
  std::fprintf(stderr, "\n%s\n", error.c_str());
  return 1;
}
