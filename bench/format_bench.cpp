// Throughput of the record formatter on the two hot lines of a study: the
// result-file row "(2X,F6.3,*(2X,F9.3))" (t and ten machine values) and the
// report row "(2X,F6.3,50(F8.3))" (t and fifty values), each written N
// times to a file through the program's own output file unit.
//
//   format_bench N DIR   writes DIR/result.txt and DIR/report.txt and prints
//                        "result <lines/s>" and "report <lines/s>"
//
// The values follow a closed formula that bench/run_format_bench.sh repeats
// in Fortran, so the two programs' files can be compared byte for byte.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/file_units.h"
#include "recordio/io_failure.h"
#include "recordio/record_format.h"

namespace {

// The k-th line's j-th value (j = 0 is the time): the same formula as the
// Fortran program, in double precision.
double Value(long k, int j, double scale) {
  if (j == 0) return static_cast<double>(k % 10000) * 0.001;
  return static_cast<double>((k * 37 + j * 101) % 20001 - 10000) * scale;
}

double WriteLines(const std::string& path, const kirvo::Format& format, long lines, int values,
                  double scale) {
  kirvo::OutputFileUnit unit("benchmark file", path);
  std::vector<kirvo::OutItem> items(static_cast<std::size_t>(values) + 1, kirvo::OutItem(0.0));
  const auto start = std::chrono::steady_clock::now();
  for (long k = 0; k < lines; ++k) {
    for (int j = 0; j <= values; ++j) items[static_cast<std::size_t>(j)] = Value(k, j, scale);
    kirvo::WriteRecord(unit, format, items);
  }
  unit.Flush();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<double>(lines) / elapsed.count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: format_bench LINES DIR\n");
    return 2;
  }
  const long lines = std::atol(argv[1]);
  const std::string dir = argv[2];
  try {
    const double result = WriteLines(dir + "/result.txt",
                                     kirvo::CompileFormat("(2X,F6.3,*(2X,F9.3))"), lines, 10, 0.0173);
    const double report = WriteLines(dir + "/report.txt",
                                     kirvo::CompileFormat("(2X,F6.3,50(F8.3))"), lines, 50, 0.00917);
    std::printf("result %.0f\nreport %.0f\n", result, report);
  } catch (const kirvo::IoFailure& failure) {
    kirvo::PrintDiagnostic(failure);
    return 1;
  }
  return 0;
}
