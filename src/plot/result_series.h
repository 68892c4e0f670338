// The five result files of a finished run, read back into memory for
// plotting.
//
// Each file (CASE_d.ADF, CASE_w.ADF, CASE_a.ADF, CASE_E.ADF, CASE_P.ADF) is
//   line 1   "// Archivo generado por el KIRVOPAX, a partir del " + case file
//   line 2   "  tiempo" then, per machine m, 4 blanks and its 8-character name
//            in columns 13 + 12(m-1) .. 20 + 12(m-1)
//   line 3.. one sample: t as F6.3, then per machine 2 blanks and F9.3
// with CR LF line ends.  The names are taken by column (a name may hold
// blanks); the sample lines are split on blanks, since their columns do
// not stand under the names.  A field full of asterisks (a value too wide
// for it) is kept as a gap: NaN in the series, counted in `gaps`; so is a
// "NaN" or "Inf" field, counted in `not_finite`.  A sample
// whose time is asterisks cannot be placed and is dropped, counted in
// `dropped_samples`.
//
// This is a front end, not the study core: the series live in vectors.
// Every fault of layout throws IoFailure naming the file and the line.
#ifndef KIRVO_PLOT_RESULT_SERIES_H_
#define KIRVO_PLOT_RESULT_SERIES_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "units/result_layout.h"

namespace kirvo {

// The quantities of the result files are the run's ResultFile, in the
// order the run writes them (study/result_layout.h).
using ResultQuantity = ResultFile;
inline constexpr std::size_t kResultQuantityCount = kResultFileCount;
inline constexpr const std::array<ResultFile, kResultFileCount>& kResultQuantities = kResultFiles;

struct ResultSeries {
  std::string file_name{};                 // as opened, for messages and notes
  std::string case_file{};                 // columns 51 .. 84 of line 1, trimmed
  std::vector<std::string> machine_names{};// the 8-character names, trailing blanks removed
  std::vector<double> times{};             // seconds, one per kept sample
  std::vector<std::vector<double>> values{};// values[m][i]: machine m at times[i]; NaN = gap
  long gaps = 0;                           // asterisk fields among the values
  long not_finite = 0;                     // NaN or Inf fields (degenerate data), also gaps
  long dropped_samples = 0;                // samples whose time was asterisks
  bool cut = false;                        // the last line has no line end

  std::size_t machine_count() const { return machine_names.size(); }
};

// Parses the whole text of one result file; file_name is used in messages.
ResultSeries ParseResultText(std::string_view text, const std::string& file_name);

// Reads and parses file_name, one line at a time, each of at most
// kMaxRecordLength characters (recordio/record_length.h).  A missing file
// is an IoFailure.  With drop_cut_line, a last line without its line end
// (a run that was stopped while writing it) is left out, not parsed.
ResultSeries ReadResultFile(const std::string& file_name, bool drop_cut_line = false);

// The five series of one run, indexed by ResultQuantity.
struct ResultSet {
  std::array<ResultSeries, kResultQuantityCount> series;

  const ResultSeries& of(ResultQuantity q) const { return series[static_cast<int>(q)]; }
};

// Reads case_stem + suffix for the five quantities.  Every file must name
// the same machines as the angle file (IoFailure at its line 2 otherwise).
ResultSet ReadResultSet(const std::string& case_stem);

// The five files of case_stem as they are, none checked against another.
ResultSet ReadResultFiles(const std::string& case_stem, bool drop_cut_lines = false);

// Angles relative to machine `reference` (0-based): values[m][i] -
// values[reference][i], a gap where either is a gap.  Same times and names.
ResultSeries RelativeAngles(const ResultSeries& angles, std::size_t reference);

}  // namespace kirvo

#endif  // KIRVO_PLOT_RESULT_SERIES_H_
