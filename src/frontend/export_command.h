// `kirvo export CASE [--format csv|json] [-o FILE] [--force]`: the results
// of a finished run as one table, for scripts and spreadsheets.
//
// CASE as typed on the command line (cli/case_path.h: a folder part makes
// the command work there, a ".EST" is dropped).  Reads the five result
// files and the case file of CASE (the rules of a finished run of the case
// file as it is now apply: run_record.h) and
// writes one row per written sample:
//   time_s                        the time of the sample at full precision, from
//                                 its step count in the case's period schedule
//                                 (the files print three decimals only),
//                                 shortest text that reads back to the double
//   then per machine M, in the order of the case file, five columns:
//   angle_deg[M]                  rotor angle DELTA
//   speed_rad_per_s[M]            speed deviation OMEGA, electrical rad/s
//   acceleration_rad_per_s2[M]    acceleration ALFA
//   electrical_power_pu[M]        electrical power PELEC
//   accelerating_power_pu[M]      accelerating power PACEL
// with the values as the result files hold them: the table is the run read
// back from its files (run_record.h: ResultOfFiles).  A value the files
// could not hold (asterisks, NaN or Inf) is an empty field in CSV and null
// in JSON.
//
// CSV: a header line of the column names, then the rows; comma separated,
// '.' decimals, no thousands separator, LF line ends, a name quoted only
// when it holds a comma or a quote.  JSON: one object
//   {"schema_version": 1, "case": ..., "case_file": ..., "machines": [...],
//    "columns": [names in order], "data": {name: [values], ...}}
// Without -o (or with -o -) the table goes to standard output; with -o FILE
// it is written beside FILE first and then takes FILE's place, so a
// failure leaves FILE as it was.
//
// Exit status: 0 written; 1 a result file missing or malformed, the case
// file missing, or the output cannot be written; 2 results that are not
// those of a finished run of the case file (without --force), or a name
// longer than 30 characters; 3 a bad command line.
#ifndef KIRVO_FRONTEND_EXPORT_COMMAND_H_
#define KIRVO_FRONTEND_EXPORT_COMMAND_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_status.h"
#include "plot/run_record.h"
#include "study/run_result.h"

namespace kirvo {

enum class ExportFormat { kCsv, kJson };

struct ExportOptions {
  std::string case_name;
  ExportFormat format = ExportFormat::kCsv;
  std::string output = "-";  // "-": standard output
  bool force = false;
  bool help = false;
};

extern const char* const kExportUsage;

// Parses argv[2] .. argv[argc - 1] (argv[1] is "export"); "" or what is
// wrong.
std::string ParseExportArguments(int argc, char** argv, ExportOptions& options);

// The table's texts: a number as the shortest text that reads back to
// the same double, a column name quoted for CSV when it holds a comma, a
// quote or a line end.
void AppendShortest(std::string& out, double value);
void AppendCsvName(std::string& out, const std::string& name);

// The column names of the table, in order.
std::vector<std::string> ExportColumns(const RunResult& run);

// Writes the table of the run through write, in pieces of about a
// megabyte: one row per sample of run, at its time.
void WriteExport(const std::string& case_name, const RunResult& run, ExportFormat format,
                 const std::function<void(std::string_view)>& write);

// The whole table as one text (for tests and small runs).
std::string RenderExport(const std::string& case_name, const RunResult& run,
                         ExportFormat format);

ExitStatus RunExport(int argc, char** argv);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_EXPORT_COMMAND_H_
