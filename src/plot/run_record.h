// What the plot and export commands need to know about the run behind a
// set of result files: the exact time of every written row, how often the
// run wrote, and whether the files belong to the case file as it is now
// and come from a run that finished.
//
// Row times.  The study's clock starts at -PASO(1) and gains PASO(k) at the
// start of every step of period k; a period with AXIT(k) = (TINICIO(k+1) -
// TINICIO(k)) / PASO(k) below 1 takes no step, any other takes MAXIT(k) =
// trunc(AXIT(k)) + 1.  The result files get a row at step 1 of every period
// and then every NVUELCO(k) steps (a negative NVUELCO: step 1 only).  The
// running sum is formed here exactly as the study forms it, so each time is
// the double the study held when it wrote the row; the files print it with
// three decimals only.
//
// A finished run leaves a report CASE.SAL whose last line is the end line
// " *** FIN DEL CASO TRATADO EN EL ARCHIVO ...".  Result files belong to
// the case file when they name its generators, hold one row per scheduled
// row at the scheduled times (to the three printed decimals), and the case
// file was not written after the report (two seconds of slack for copies).
//
// The run behind the files, in memory (study/run_result.h), is what the
// files and the case file tell of it: the samples of the angle file at the
// schedule's exact times when it gives one per sample (else at the printed
// times), every quantity as the files print it (three decimals; NaN for a
// value they could not hold, and for a row a file lacks beside the angle
// file), the case file's events at their places on the simulation clock
// (plot/case_events.h), and the verdict of the angles (plot/verdict.h).
#ifndef KIRVO_PLOT_RUN_RECORD_H_
#define KIRVO_PLOT_RUN_RECORD_H_

#include <string>
#include <vector>

#include "plot/case_events.h"
#include "plot/result_series.h"
#include "study/run_result.h"

namespace kirvo {

// The time of every result-file row of a run of the case, in order.
std::vector<double> ScheduledRowTimes(const CaseEvents& events);

// One line per group of consecutive periods that write alike, in Spanish:
// "Periodos 1 a 3: una muestra cada 10 pasos de 0.0001 s (cada 0.0010 s)".
std::vector<std::string> WritingRateNotes(const CaseEvents& events);

// The end line of a finished report starts with this text.
inline constexpr const char* kReportEndLine = " *** FIN DEL CASO TRATADO EN EL ARCHIVO";

// Why the result files of case_stem cannot be taken as a finished run of
// the case file as it is now, in Spanish, one reason per entry; empty when
// they can.  events is null when the case file is missing.
std::vector<std::string> RunRecordProblems(const std::string& case_stem, const ResultSet& results,
                                           const CaseEvents* events);

// Why the files of case_stem are those of a run that did not finish, in
// Spanish: its report lacks the end line, or a result file does not end
// with a line feed (empty, or cut within a line); empty when neither.
std::vector<std::string> UnfinishedRunProblems(const std::string& case_stem);

// The files of results that name other machines than most of them do
// (files of another case), one reason each naming the file.
std::vector<std::string> ForeignResultFiles(const ResultSet& results);

// The files of results with fewer samples than the longest ("incompleto"),
// or whose times are not its times (another run), one reason each.
std::vector<std::string> IncompleteResultFiles(const ResultSet& results);

// The first of the five result files of case_stem that does not exist, or
// "" when all of them do.
std::string MissingResultFile(const std::string& case_stem);

// The run behind the files of results, with the events of its case file
// (null when it is missing); the verdict against threshold.  The values
// are taken from results: pass it moved where they are not needed again.
RunResult ResultOfFiles(ResultSet results, const CaseEvents* events,
                        double threshold = kDefaultThresholdDegrees);

// A finished run read back for a front end (plot, export).
struct FinishedRun {
  ResultSet results;
  bool have_events = false;             // the case file was found and read
  CaseEvents events;
  std::vector<std::string> overridden;  // the problems that force set aside
};

// Reads the run of case_stem, in the working folder, for the command
// ("plot", "export").  When a result file is missing, says which one and
// that the case must be run first, or that there is no such case (status
// 1); when the run did not finish (UnfinishedRunProblems), when the files
// are not all of one run (IncompleteResultFiles) or the run does not pass
// RunRecordProblems and force is off, gives each reason and how to go on
// (status 2); a file of another case (ForeignResultFiles) is status 2
// whatever force says.  With force, the line a stopped run left cut is
// left out.  Messages go to standard error,
// prefixed "kirvo COMMAND: ", and name the files and the case as seen from
// where the command was given: inside folder ("" for the same folder).
// Returns 0 when run is ready; a malformed file is an IoFailure.
int LoadFinishedRun(const char* command, const std::string& folder, const std::string& case_stem,
                    bool force,
                    FinishedRun& run);

}  // namespace kirvo

#endif  // KIRVO_PLOT_RUN_RECORD_H_
