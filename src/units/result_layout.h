// The layout of the five result files, shared by the writer of the run
// (simulation/result_files.h), the file names of a case (study/case_files.h)
// and the plot's reader (plot/result_series.h):
//
//   line 1   "// Archivo generado por el KIRVOPAX, a partir del " + case file (A34)
//   line 2   "  tiempo" then, per machine, 4 blanks and its 8-character name
//   then     one sample per line: t, one value per machine
//
// One file per quantity, named after the case with its suffix; the order
// below is the order in which the run opens, heads and writes them.
#ifndef KIRVO_UNITS_RESULT_LAYOUT_H_
#define KIRVO_UNITS_RESULT_LAYOUT_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace kirvo {

// The five quantities, one result file each.
enum class ResultFile {
  kAngle = 0,              // _d: DELTA in degrees
  kSpeed = 1,              // _w: OMEGA
  kAcceleration = 2,       // _a: ALFA
  kElectricalPower = 3,    // _E: PELEC
  kAcceleratingPower = 4,  // _P: PACEL
};

inline constexpr std::size_t kResultFileCount = 5;

inline constexpr std::array<ResultFile, kResultFileCount> kResultFiles = {
    ResultFile::kAngle, ResultFile::kSpeed, ResultFile::kAcceleration,
    ResultFile::kElectricalPower, ResultFile::kAcceleratingPower};

// "_d.ADF", "_w.ADF", "_a.ADF", "_E.ADF", "_P.ADF".
constexpr std::string_view ResultSuffix(ResultFile file) {
  constexpr std::string_view kSuffixes[kResultFileCount] = {"_d.ADF", "_w.ADF", "_a.ADF",
                                                            "_E.ADF", "_P.ADF"};
  return kSuffixes[static_cast<std::size_t>(file)];
}

// The first 50 columns of every result file's first line.
inline constexpr std::string_view kResultFileBanner =
    "// Archivo generado por el KIRVOPAX, a partir del ";

// Columns 1-8 of the second line: the heading of the time column.
inline constexpr std::string_view kResultTimeHeading = "  tiempo";

}  // namespace kirvo

#endif  // KIRVO_UNITS_RESULT_LAYOUT_H_
