/*
 * Judges whether the result files on disk belong to a finished run of a case, and turns such files
 * into a RunResult. LoadFinishedRun sets the order: missing files first, then signs of a stopped
 * run, then parsing, and last the comparison of the files with each other and with the case file.
 * The checks return lists of messages, empty when nothing is found, and LoadFinishedRun decides
 * which of them force may override. ScheduledRowTimes rebuilds the sample times from the case
 * events, both for that comparison and as more exact times for ResultOfFiles.
 */
#include "plot/run_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli/case_path.h"
#include "cli/exit_status.h"
#include "plot/verdict.h"
#include "recordio/step_time.h"
#include "study/case_files.h"
#include "textio/text_file.h"

namespace kirvo {
namespace {

// The steps period k takes, 0 when it is not integrated.
long PeriodSteps(const std::vector<EventMark>& marks, std::size_t k) {
  // Reads mark k + 1, so k must not be the last mark.
  const double axit = (marks[k + 1].time - marks[k].time) / marks[k].step;
  // The negated test also catches NaN, as from 0 / 0. A zero step in a period of some length gives
  // infinity, which counts as not integrated too, and so does a period shorter than one step.
  if (!(axit >= 1.0) || !std::isfinite(axit) || axit >= 32768.0) return 0;
  // From 0 to 1 s with a step of 0.3 the ratio is 3.33, which gives 4 steps; with a step of 0.25
  // it is exactly 4 and gives 5.
  return static_cast<long>(std::trunc(axit)) + 1;
}

// The last line of a text file that is not empty, CR removed; "" when the
// file cannot be read.
std::string LastLine(const std::string& file_name) {
  struct stat st;
  // Tested before the file is opened, since opening a pipe that nobody writes to would block.
  if (::stat(file_name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  std::ifstream in(file_name, std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // Reads at most the last 4096 bytes, so a large report costs no more than a small one. Of a
  // longer last line only the tail would come back.
  const std::streamoff tail = std::min<std::streamoff>(size, 4096);
  in.seekg(size - tail);
  std::string text(static_cast<std::size_t>(tail), '\0');
  in.read(text.data(), tail);
  // Drops trailing empty lines along with the CR and the blanks at the end of the last line with
  // text.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  std::size_t start = text.find_last_of('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

// Whether file_name is not empty and ends with a line feed; true for what
// is not a regular file (its reader refuses it, without blocking).
bool EndsWithLineFeed(const std::string& file_name) {
  // O_NONBLOCK lets the open of a pipe return at once. A file that cannot be opened gives true,
  // which leaves the failure to the code that reads it.
  const int fd = ::open(file_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;
  struct stat st;
  char last = 0;
  bool ends = true;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // An empty regular file, or one whose last byte cannot be read, counts as not ending in a line
    // feed.
    ends = st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last == '\n';
  }
  ::close(fd);
  return ends;
}

std::string NameList(const std::vector<std::string>& names) {
  std::string listed;
  for (const std::string& n : names) listed += (listed.empty() ? "" : ", ") + n;
  return listed;
}

// The machine names most of the files give (the first such file's).
const ResultSeries& MostNamed(const ResultSet& results) {
  const ResultSeries* best = &results.series.front();
  long best_count = 0;
  for (const ResultSeries& series : results.series) {
    long count = 0;
    for (const ResultSeries& other : results.series) {
      count += other.machine_names == series.machine_names ? 1 : 0;
    }
    // Strictly greater, so a tie goes to the earlier file: when the names split 2, 2 and 1, the
    // group that appears first wins. The result points into results and lives no longer than it.
    if (count > best_count) {
      best = &series;
      best_count = count;
    }
  }
  return *best;
}

// Dropped samples were written by the run too, so this is the number of sample rows in the file,
// not of those kept.
long SampleCount(const ResultSeries& series) {
  return static_cast<long>(series.times.size()) + series.dropped_samples;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

std::vector<double> ScheduledRowTimes(const CaseEvents& events) {
  std::vector<double> times;
  const std::vector<EventMark>& marks = events.marks;
  // A period needs a mark at each end; with fewer than two there is none.
  if (marks.size() < 2) return times;
  // Each sample's time from its step count (recordio/step_time.h), so that
  // no sum of thousands of steps leaves its rounding in the times.
  SampleClock clock;
  for (std::size_t k = 0; k + 1 < marks.size(); ++k) {
    const long steps = PeriodSteps(marks, k);
    // Added even when steps is 0, so that period k of the clock stays mark k.
    clock.AddPeriod(marks[k].time, marks[k].step, steps);
    const long every = marks[k].nvuelco;
    // Starting at every - 1 makes the first step of each period a sample: with every = 3, steps 1,
    // 4 and 7 are written. With every = -1 the counter goes from -2 to -1, matches once, restarts
    // at 0 and climbs away, so only the first step is written.
    long counter = every - 1;
    for (long s = 1; s <= steps; ++s) {
      counter = counter + 1;
      if (counter == every) {
        counter = 0;
        times.push_back(clock.Time(k, s));
      }
    }
  }
  return times;
}

std::vector<std::string> WritingRateNotes(const CaseEvents& events) {
  std::vector<std::string> notes;
  const std::vector<EventMark>& marks = events.marks;
  auto describe = [&](std::size_t k) {
    const EventMark& m = marks[k];
    if (m.nvuelco < 0) return "solo el primer paso (de " + Fixed(m.step, 4) + " s)";
    if (m.nvuelco == 1) return "una muestra por paso de " + Fixed(m.step, 4) + " s";
    // With nvuelco 5 and a step of 0.01 this says one sample every 5 steps, that is every 0.0500
    // s.
    return "una muestra cada " + std::to_string(m.nvuelco) + " pasos de " + Fixed(m.step, 4) +
           " s (cada " + Fixed(m.nvuelco * m.step, 4) + " s)";
  };
  std::size_t k = 0;
  while (k + 1 < marks.size()) {
    // Joins neighbouring periods whose descriptions read the same. The text is compared, not the
    // numbers, so steps that differ only past the fourth decimal are joined. The last mark starts
    // no period, hence the bound of last + 2.
    std::size_t last = k;
    while (last + 2 < marks.size() && describe(last + 1) == describe(k)) ++last;
    std::string which = last == k ? "Periodo " + std::to_string(k + 1)
                                  : "Periodos " + std::to_string(k + 1) + " a " +
                                        std::to_string(last + 1);
    notes.push_back(which + ": " + describe(k) + ".");
    k = last + 1;
  }
  return notes;
}

// Takes results by value because it moves the curves out of it. events may be null: the times are
// then those of the file and periods stays empty.
RunResult ResultOfFiles(ResultSet results, const CaseEvents* events, double threshold) {
  ResultSeries& angles = results.series[static_cast<int>(ResultQuantity::kAngle)];
  RunResult run;
  run.case_file = angles.case_file;
  run.machine_names = angles.machine_names;
  std::vector<double> exact;
  if (events != nullptr) exact = ScheduledRowTimes(*events);
  // The scheduled times replace the rounded ones of the file only when there is one for each kept
  // sample. A dropped sample makes the counts differ, and the times of the file are used.
  run.times = exact.size() == angles.times.size() ? std::move(exact) : angles.times;
  // Must come before the loop below, which moves the angle curves away.
  run.verdict = JudgeAngles(angles, run.times, threshold);
  const std::size_t machines = run.machine_count();
  for (ResultQuantity q : kResultQuantities) {
    std::vector<std::vector<double>>& curves = run.values[static_cast<int>(q)];
    curves = std::move(results.series[static_cast<int>(q)].values);
    // Gives each quantity the shape of the angle file. Machines or samples that another file lacks
    // become NaN, and extra ones are cut off.
    curves.resize(machines);
    for (std::vector<double>& curve : curves) curve.resize(run.sample_count(), std::nan(""));
  }
  if (events != nullptr) {
    for (const EventMark& mark : events->marks) {
      // One entry per mark, the last included, although no integrated period starts there.
      run.periods.push_back(
          {.event = mark.code, .start = mark.clock, .bus1 = mark.bus1, .bus2 = mark.bus2});
    }
  }
  return run;
}

// Gives the first absent file in the order of the quantities, or "" when all are present.
std::string MissingResultFile(const std::string& case_stem) {
  for (ResultQuantity q : kResultQuantities) {
    std::string name = case_stem + std::string(ResultSuffix(q));
    if (!FileExists(name)) return name;
  }
  return {};
}

std::vector<std::string> RunRecordProblems(const std::string& case_stem, const ResultSet& results,
                                           const CaseEvents* events) {
  std::vector<std::string> problems;
  const std::string report = ReportOf(case_stem);
  if (!FileExists(report)) {
    problems.push_back("falta el informe " + report + ": no se sabe si la corrida termino");
  } else if (LastLine(report).rfind(kReportEndLine, 0) != 0) {
    problems.push_back("el informe " + report +
                       " no termina con la linea de fin del caso: la corrida no termino");
  }
  // Without the case file only the report can be judged. From here on each check relies on the one
  // before it, so the first that fails ends the list.
  if (events == nullptr) return problems;
  const ResultSeries& angles = results.of(ResultQuantity::kAngle);
  const std::string case_file = CaseFileOf(case_stem);
  std::vector<std::string> names;
  // Cut to 8 characters, the width of a name in the result files.
  for (const CaseGenerator& g : events->generators) names.push_back(g.name.substr(0, 8));
  if (names != angles.machine_names) {
    problems.push_back(angles.file_name + " no nombra los generadores de " + case_file);
    return problems;
  }
  const std::vector<double> times = ScheduledRowTimes(*events);
  if (times.size() != angles.times.size() + static_cast<std::size_t>(angles.dropped_samples)) {
    problems.push_back(angles.file_name + " tiene " +
                       std::to_string(angles.times.size() + angles.dropped_samples) +
                       " muestras y los periodos de " + case_file + " escriben " +
                       std::to_string(times.size()));
    return problems;
  }
  // Once a sample was dropped, index i no longer means the same row in both lists. Otherwise the
  // count check above has made their sizes equal.
  if (angles.dropped_samples == 0) {
    for (std::size_t i = 0; i < times.size(); ++i) {
      // The file carries three decimals, so rounding moves a time by up to 0.0005; the 1e-9 allows
      // for binary error. A scheduled 0.1234 written as 0.123 passes, while 0.125 against 0.123
      // does not.
      if (std::fabs(times[i] - angles.times[i]) > 0.0005 + 1e-9) {
        problems.push_back(angles.file_name + ": la muestra " + std::to_string(i + 1) +
                           " lleva el tiempo " + Fixed(angles.times[i], 3) + " y los periodos de " +
                           case_file + " la ponen en " + Fixed(times[i], 3));
        return problems;
      }
    }
  }
  std::error_code error;
  // The error_code form does not throw. If either time cannot be had, as when the report is
  // missing, the comparison is skipped.
  auto case_time = std::filesystem::last_write_time(case_file, error);
  std::error_code report_error;
  auto report_time = std::filesystem::last_write_time(report, report_error);
  if (!error && !report_error && case_time > report_time + std::chrono::seconds(2)) {
    problems.push_back(case_file + " se modifico despues de la corrida que escribio " + report);
  }
  return problems;
}

// Looks only at the ends of the files, so it works on files that would not parse. A missing report
// is not mentioned here; RunRecordProblems does that.
std::vector<std::string> UnfinishedRunProblems(const std::string& case_stem) {
  std::vector<std::string> problems;
  const std::string report = ReportOf(case_stem);
  if (FileExists(report) && LastLine(report).rfind(kReportEndLine, 0) != 0) {
    problems.push_back("el informe " + report +
                       " no termina con la linea de fin del caso: la corrida no termino");
  }
  for (ResultQuantity q : kResultQuantities) {
    const std::string name = case_stem + std::string(ResultSuffix(q));
    if (!EndsWithLineFeed(name)) {
      problems.push_back(name + " termina a mitad de una linea: la corrida no termino");
    }
  }
  return problems;
}

std::vector<std::string> ForeignResultFiles(const ResultSet& results) {
  std::vector<std::string> problems;
  // Judged against the majority, so a lone angle file from another case is the one blamed, not the
  // files that agree.
  const ResultSeries& named = MostNamed(results);
  for (const ResultSeries& series : results.series) {
    if (series.machine_names == named.machine_names) continue;
    problems.push_back(series.file_name + " es de otro caso: nombra las maquinas " +
                       NameList(series.machine_names) + ", no las de " + named.file_name + " (" +
                       NameList(named.machine_names) + ")");
  }
  return problems;
}

std::vector<std::string> IncompleteResultFiles(const ResultSet& results) {
  std::vector<std::string> problems;
  const ResultSeries* longest = &results.series.front();
  for (const ResultSeries& series : results.series) {
    // Strictly greater, so among equally long files the first is the one the others are compared
    // with.
    if (SampleCount(series) > SampleCount(*longest)) longest = &series;
  }
  for (const ResultSeries& series : results.series) {
    if (SampleCount(series) < SampleCount(*longest)) {
      problems.push_back(series.file_name + " esta incompleto: tiene " +
                         std::to_string(SampleCount(series)) + " muestras y " +
                         longest->file_name + " " + std::to_string(SampleCount(*longest)));
      continue;
    }
    // With no dropped samples and equal counts both time lists have the same length, so index i is
    // valid in both.
    if (series.dropped_samples != 0 || longest->dropped_samples != 0) continue;
    for (std::size_t i = 0; i < series.times.size(); ++i) {
      if (std::fabs(series.times[i] - longest->times[i]) > 0.0005 + 1e-9) {
        problems.push_back(series.file_name + " es de otra corrida: la muestra " +
                           std::to_string(i + 1) + " lleva el tiempo " +
                           Fixed(series.times[i], 3) + " y en " + longest->file_name + " " +
                           Fixed(longest->times[i], 3));
        // The first differing sample is enough; each file gets at most one message.
        break;
      }
    }
  }
  return problems;
}

namespace {

// Says each problem and how to go on, on standard error; kExitRefused.
int Refuse(const char* command, const std::vector<std::string>& problems,
           const std::string& shown_stem, bool force_helps) {
  for (const std::string& problem : problems) {
    std::fprintf(stderr, "kirvo %s: %s\n", command, problem.c_str());
  }
  if (force_helps) {
    std::fprintf(stderr, "kirvo %s: corra de nuevo el caso (kirvo %s) o use --force\n", command,
                 shown_stem.c_str());
  } else {
    std::fprintf(stderr, "kirvo %s: corra de nuevo el caso (kirvo %s)\n", command,
                 shown_stem.c_str());
  }
  return kExitRefused;
}

// The files of case_stem and its case file, into run; the problems of
// the files as a run of the case (with the case file's refusal).
std::vector<std::string> ReadRun(const std::string& case_stem, bool drop_cut_lines,
                                 FinishedRun& run) {
  // A layout fault throws out of here, so it reaches the caller as an exception and not as a
  // problem in the list.
  run.results = ReadResultFiles(case_stem, drop_cut_lines);
  const std::string case_file = CaseFileOf(case_stem);
  std::string refused_case;
  if (FileExists(case_file)) {
    try {
      run.events = ParseCaseEvents(ReadWholeFile(case_file), case_file);
      // Set only after the parse succeeds. When the case is refused the flag is left as it was,
      // and with a fresh run the checks against the case are skipped.
      run.have_events = true;
    } catch (const StudyStopped& refused) {
      // A case the study would refuse now is not the case that ran.
      refused_case = case_file + " seria rechazado: " + refused.reason;
    }
  }
  // Faults among the files come first in the list, then those against the report and the case, and
  // the refusal last.
  std::vector<std::string> problems = IncompleteResultFiles(run.results);
  std::vector<std::string> more =
      RunRecordProblems(case_stem, run.results, run.have_events ? &run.events : nullptr);
  problems.insert(problems.end(), more.begin(), more.end());
  if (!refused_case.empty()) problems.push_back(refused_case);
  return problems;
}

}  // namespace

// The checks use case_stem; shown only forms names for some of the messages. run is filled before
// the last refusals, so its contents count only when kExitNormal is returned.
int LoadFinishedRun(const char* command, const std::string& folder, const std::string& case_stem,
                    bool force, FinishedRun& run) {
  auto shown = [&](const std::string& name) { return InCaseFolder(folder, name); };
  const std::string missing = MissingResultFile(case_stem);
  if (!missing.empty()) {
    // Tells a case that was never run from a name for which no case file exists either; only the
    // first gets the advice to run it.
    if (!FileExists(CaseFileOf(case_stem))) {
      std::fprintf(stderr, "kirvo %s: falta %s, y tampoco hay un caso %s\n", command,
                   shown(missing).c_str(), shown(CaseFileOf(case_stem)).c_str());
    } else {
      std::fprintf(stderr,
                   "kirvo %s: falta %s: el caso %s no se ha corrido; corralo primero (kirvo %s)\n",
                   command, shown(missing).c_str(), shown(case_stem).c_str(),
                   shown(case_stem).c_str());
    }
    return kExitIoFailure;
  }
  // A run stopped midway may have left any of its files cut anywhere, a
  // line included: said before any file is parsed.
  const std::vector<std::string> unfinished = UnfinishedRunProblems(case_stem);
  if (!unfinished.empty() && !force) return Refuse(command, unfinished, shown(case_stem), true);
  // A non-empty unfinished gets this far only with force; the cut last lines are then left out
  // instead of failing as bad samples.
  std::vector<std::string> problems = ReadRun(case_stem, !unfinished.empty(), run);
  const std::vector<std::string> foreign = ForeignResultFiles(run.results);
  // Checked whatever force says: files that name different machines cannot be laid side by side as
  // one run.
  if (!foreign.empty()) return Refuse(command, foreign, shown(case_stem), false);
  if (!problems.empty() && !force) return Refuse(command, problems, shown(case_stem), true);
  // What force passed over is handed to the caller; without force the list is empty here.
  run.overridden = std::move(problems);
  return kExitNormal;
}

}  // namespace kirvo
