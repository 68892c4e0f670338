/*
 * Turns the results of a run into one CSV or JSON table and sends it to standard output or to a
 * file. Export parses the arguments, enters the case's folder and takes one of two ways: a network
 * results file goes to WriteNetworkExport, while any other run is loaded, checked by CheckRows and
 * joined into a RunResult for WriteExport. Both writers hand their text in pieces to a callback
 * from WriteTable, which alone deals with the destination. Order matters: the output path is made
 * absolute before the folder changes, and the series are evened out before they are joined.
 */
#include "frontend/export_command.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string_view>

#include "cli/case_path.h"
#include "cli/command_line.h"
#include "frontend/network_export.h"
#include "frontend/run_signals.h"
#include "recordio/file_open.h"
#include "recordio/fixed_text.h"
#include "recordio/io_failure.h"
#include "recordio/standard_output.h"
#include "recordio/whole_file.h"
#include "sparse/network_results.h"
#include "sparse/network_results_reader.h"
#include "study/case_files.h"
#include "textio/json_text.h"
#include "textio/text_file.h"

namespace kirvo {
namespace {

struct QuantityColumn {
  ResultQuantity quantity;
  const char* name;  // the quantity with its unit, as scripts read it
};

// The order here is the order of each machine's columns. ExportColumns and both branches of
// WriteExport walk this one table, so names and values stay matched: counting from 0, column k of
// machine m is 1 + 5m + k, which puts the speed of the second machine (m = 1, k = 1) at 7.
constexpr QuantityColumn kColumns[] = {
    {ResultQuantity::kAngle, "angle_deg"},
    {ResultQuantity::kSpeed, "speed_rad_per_s"},
    {ResultQuantity::kAcceleration, "acceleration_rad_per_s2"},
    {ResultQuantity::kElectricalPower, "electrical_power_pu"},
    {ResultQuantity::kAcceleratingPower, "accelerating_power_pu"},
};

}  // namespace

// Without a format or precision, to_chars gives the shortest text that reads back, whatever the
// locale: 0.1 stays "0.1". An infinity or NaN would come out as a word, so WriteExport tests curve
// values before calling this.
void AppendShortest(std::string& out, double value) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  if (error == std::errc()) out.append(text, end);
}

void AppendCsvName(std::string& out, const std::string& name) {
  if (name.find_first_of(",\"\r\n") == std::string::npos) {
    out += name;
    return;
  }
  out += '"';
  for (char c : name) {
    // A quote inside a quoted field is doubled, so the name A,"B" is written as "A,""B""".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

const char* const kExportUsage =
    "uso: kirvo export CASO [--format csv|json] [-o ARCHIVO] [--force]\n"
    "  una tabla con los resultados de una corrida terminada de CASO: el tiempo exacto de\n"
    "  cada muestra (de los periodos de CASO.EST, time_s) y, por maquina M, DELTA\n"
    "  (angle_deg[M]), OMEGA (speed_rad_per_s[M]), ALFA (acceleration_rad_per_s2[M]),\n"
    "  PELEC (electrical_power_pu[M]) y PACEL (accelerating_power_pu[M])\n"
    "  --format F   csv (por omision) o json (por columnas)\n"
    "  -o ARCHIVO   escribe la tabla en ARCHIVO (por omision, la salida estandar)\n"
    "  --force      exporta tambien una corrida sin terminar o un caso cambiado desde la corrida\n";

std::string ParseExportArguments(int argc, char** argv, ExportOptions& options) {
  static constexpr OptionSpec kExportOptions[] = {
      {"--format", true},
      {"-o", true},
      {"--force", false},
  };
  CommandLine line;
  // Skips the program name and "export". The test on argc keeps the subtraction from going
  // negative and wrapping to a huge size when no words follow.
  const std::span<char* const> words(argv + 2, argc > 2 ? static_cast<std::size_t>(argc - 2) : 0);
  std::string error = ReadCommandLine(words, kExportOptions, line);
  if (!error.empty()) return error;
  options.case_name = line.case_name;
  options.help = line.help;
  options.force = line.Has("--force");
  // An option that was not given leaves the default of ExportOptions in place: CSV here, and "-"
  // for the output below.
  if (const std::string* value = line.Value("--format")) {
    if (*value == "csv") {
      options.format = ExportFormat::kCsv;
    } else if (*value == "json") {
      options.format = ExportFormat::kJson;
    } else {
      return "--format necesita csv o json, no '" + *value + "'";
    }
  }
  if (const std::string* value = line.Value("-o")) {
    if (value->empty()) return "falta el valor de -o";
    options.output = *value;
  }
  return {};
}

std::vector<std::string> ExportColumns(const RunResult& run) {
  // The time comes first, so machine columns start at index 1; WriteExport counts on this when it
  // picks names for the JSON arrays.
  std::vector<std::string> names{"time_s"};
  for (const std::string& machine : run.machine_names) {
    for (const QuantityColumn& column : kColumns) {
      names.push_back(std::string(column.name) + "[" + machine + "]");
    }
  }
  return names;
}

// CSV goes out row by row and JSON column by column, from the same curves. Each curve is indexed
// up to times.size() - 1, so none may be shorter than the times.
void WriteExport(const std::string& case_name, const RunResult& run, ExportFormat format,
                 const std::function<void(std::string_view)>& write) {
  const std::vector<std::string> names = ExportColumns(run);
  const std::vector<double>& times = run.times;
  const std::size_t machines = run.machine_count();
  const std::size_t rows = times.size();
  constexpr std::size_t kPiece = 1 << 20;
  std::string out;
  // The extra 4096 bytes hold the text that runs past the threshold before a flush; a longer row
  // only makes the string grow.
  out.reserve(kPiece + 4096);
  // Called after a whole CSV row or JSON number, so a piece never ends inside one and may run a
  // little over 1 MiB. The buffer is reused after write returns, so the callback must be done with
  // the view by then.
  auto flush_if_full = [&] {
    if (out.size() < kPiece) return;
    write(out);
    out.clear();
  };
  if (format == ExportFormat::kCsv) {
    for (std::size_t c = 0; c < names.size(); ++c) {
      if (c > 0) out += ',';
      AppendCsvName(out, names[c]);
    }
    out += '\n';
    for (std::size_t i = 0; i < rows; ++i) {
      AppendShortest(out, times[i]);
      for (std::size_t m = 0; m < machines; ++m) {
        for (const QuantityColumn& column : kColumns) {
          out += ',';
          const double v = run.curve(column.quantity, m)[i];
          // The comma is already out, so a value that is not finite leaves an empty field and
          // later ones keep their columns, as in "1.5,,2".
          if (std::isfinite(v)) AppendShortest(out, v);
        }
      }
      out += '\n';
      flush_if_full();
    }
    // Sends what is left since the last flush; for a run without samples this is the header line
    // alone.
    write(out);
    return;
  }
  out += "{\"schema_version\":" + std::to_string(kJsonSchemaVersion) + ",\"case\":";
  AppendJsonString(out, case_name);
  out += ",\"case_file\":";
  AppendJsonString(out, run.case_file);
  out += ",\"machines\":[";
  for (std::size_t m = 0; m < machines; ++m) {
    if (m > 0) out += ',';
    AppendJsonString(out, run.machine_names[m]);
  }
  out += "],\"columns\":[";
  for (std::size_t c = 0; c < names.size(); ++c) {
    if (c > 0) out += ',';
    AppendJsonString(out, names[c]);
  }
  out += "],\n\"data\":{\n";
  AppendJsonString(out, names[0]);
  out += ":[";
  for (std::size_t i = 0; i < rows; ++i) {
    if (i > 0) out += ',';
    AppendJsonNumber(out, times[i]);
    flush_if_full();
  }
  out += ']';
  // Starts after time_s and rises once per quantity in the same nested order as ExportColumns, so
  // names[c] always belongs to the curve being written.
  std::size_t c = 1;
  for (std::size_t m = 0; m < machines; ++m) {
    for (const QuantityColumn& column : kColumns) {
      out += ",\n";
      AppendJsonString(out, names[c++]);
      out += ":[";
      const std::vector<double>& values = run.curve(column.quantity, m);
      for (std::size_t i = 0; i < rows; ++i) {
        if (i > 0) out += ',';
        AppendJsonNumber(out, values[i]);
        flush_if_full();
      }
      out += ']';
    }
  }
  out += "\n}}\n";
  write(out);
}

std::string RenderExport(const std::string& case_name, const RunResult& run,
                         ExportFormat format) {
  std::string text;
  WriteExport(case_name, run, format, [&](std::string_view piece) { text += piece; });
  return text;
}

namespace {

// Whether the files hold one row per sample of the angle file, and the
// case file is there to time them (or --force says the printed times do);
// says why not on standard error.  A run stopped midway leaves its files
// cut at different samples: with --force the table holds the samples that
// every file has, and says how many that is.
ExitStatus CheckRows(FinishedRun& run, const std::string& stem, bool force) {
  // The shortest series sets the rows that all files can fill: lengths of 500, 500 and 480 give
  // 480.
  std::size_t common = run.results.of(ResultQuantity::kAngle).times.size();
  for (const ResultSeries& series : run.results.series) {
    common = std::min(common, series.times.size());
  }
  const ResultSeries& angles = run.results.of(ResultQuantity::kAngle);
  for (const ResultSeries& series : run.results.series) {
    const bool cut_short = series.times.size() != angles.times.size();
    // A dropped sample is refused even with --force; only a difference in length can be forced,
    // since the cut below evens out lengths and nothing else.
    if (series.dropped_samples > 0 || (cut_short && !force)) {
      std::fprintf(stderr,
                   "kirvo export: %s no tiene una muestra por fila de %s (%zu muestras, %ld con "
                   "el tiempo en asteriscos)\n",
                   series.file_name.c_str(), angles.file_name.c_str(), series.times.size(),
                   series.dropped_samples);
      return kExitIoFailure;
    }
  }
  // Reached with unequal lengths only under --force. The message is printed before the cut because
  // angles refers into run.results, whose count the resize changes.
  if (common != angles.times.size()) {
    std::fprintf(stderr,
                 "kirvo export: con --force, solo las %zu muestras que tienen todos los archivos "
                 "(%s tiene %zu)\n",
                 common, angles.file_name.c_str(), angles.times.size());
    for (ResultSeries& series : run.results.series) {
      series.times.resize(common);
      for (std::vector<double>& machine : series.values) machine.resize(common);
    }
  }
  if (!run.have_events && !force) {
    std::fprintf(stderr,
                 "kirvo export: falta %s.EST: el tiempo exacto de cada muestra sale de sus "
                 "periodos (con --force, el tiempo impreso en %s)\n",
                 stem.c_str(), angles.file_name.c_str());
    return kExitIoFailure;
  }
  return kExitNormal;
}

// The files of the run, which the table may not take the place of.
std::vector<FileIdentity> FilesRead(const FinishedRun& run, const std::string& stem) {
  std::vector<FileIdentity> read;
  for (const ResultSeries& series : run.results.series) {
    read.push_back(IdentityOfFile(series.file_name, "a result file"));
  }
  read.push_back(IdentityOfFile(ReportOf(stem), "the report"));
  read.push_back(IdentityOfFile(CaseFileOf(stem), "the case file"));
  return read;
}

// Writes the table to standard output, or to a file: replaced whole
// (recordio/whole_file.h), so that a failure leaves the old file whole.  It
// may not be a file of the run (it would take the place of what was
// exported).
using TableWriter = std::function<void(const std::function<void(std::string_view)>&)>;

ExitStatus WriteTable(const ExportOptions& options, const TableWriter& table,
                      const std::vector<FileIdentity>& read) {
  if (options.output == "-") {
    bool ok = true;
    int error = 0;  // of the first write that failed
    table([&](std::string_view piece) {
      StopIfInterrupted();
      // The table writer cannot be told to stop, so after a failed write the remaining pieces are
      // passed over and the first error is kept.
      if (!ok) return;
      // Cleared so that a short write that sets no errno leaves 0, which is reported below as EIO
      // rather than as some older error.
      errno = 0;
      ok = std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
      if (!ok) error = errno;
    });
    // Standard output fails as every command's does.
    if (!ok) {
      return Ended("export", IoFailure(kStandardOutput, 0, "Write failed",
                                       std::strerror(error != 0 ? error : EIO)));
    }
    // fwrite may leave bytes in the stdio buffer, so the exit status comes from this last step and
    // not from ok alone.
    return FinishOutput();
  }
  FileReplacement out(options.output, read);
  table([&](std::string_view piece) {
    StopIfInterrupted();  // unwinding removes the temporary file
    out.Write(piece);
  });
  // A last check after the final piece: a stop seen here still leaves the old file in place,
  // because nothing takes its name before Commit.
  StopIfInterrupted();
  out.Commit();
  return kExitNormal;
}

}  // namespace

namespace {

ExitStatus ExportNetworkRun(const ExportOptions& options, const std::string& stem);

ExitStatus Export(int argc, char** argv) {
  ExportOptions options;
  std::string error = ParseExportArguments(argc, argv, options);
  // Errors come before help, so a bad option next to a request for help is still a usage error.
  if (!error.empty()) return Ended("export", UsageError(error));
  if (options.help) {
    std::fputs(kExportUsage, stdout);
    return FinishOutput();
  }
  // The output is named from where the command was given, not from the
  // case's folder.
  if (options.output != "-") {
    // The error code form does not throw; on failure the path is empty and the name stays as
    // typed.
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(options.output, ignored);
    if (!absolute.empty()) options.output = absolute.string();
  }
  CaseLocation location;
  if (const ExitStatus entered = EnterCase("export", options.case_name, location);
      entered != kExitNormal) {
    return entered;
  }
  const std::string stem = location.name.substr(0, TrimmedLength(location.name));
  // A network run leaves NAME.h5 and no case file.
  std::error_code ignored;
  // The case file wins when both exist. When neither does, control goes on to LoadFinishedRun, and
  // a failed lookup counts as a missing file.
  if (!std::filesystem::exists(CaseFileOf(stem), ignored) &&
      std::filesystem::exists(NetworkResultsFileOf(stem), ignored)) {
    return ExportNetworkRun(options, stem);
  }
  try {
    FinishedRun run;
    const int status = LoadFinishedRun("export", location.folder, stem, options.force, run);
    if (status != kExitNormal) return static_cast<ExitStatus>(status);
    // Must come before ResultOfFiles, since it may shorten the series in run.
    if (const ExitStatus rows = CheckRows(run, stem, options.force); rows != kExitNormal) {
      return rows;
    }
    // Built before run.results is moved from below, because FilesRead takes the file names from
    // it. Standard output replaces no file, so it needs no list.
    const std::vector<FileIdentity> read =
        options.output != "-" ? FilesRead(run, stem) : std::vector<FileIdentity>{};
    // The samples at the schedule's exact times; forced past a missing case
    // file or a schedule that does not match the files, at the printed ones.
    const RunResult result =
        ResultOfFiles(std::move(run.results), run.have_events ? &run.events : nullptr);
    return WriteTable(options, [&](const auto& write) { WriteExport(stem, result, options.format, write); },
                      read);
  } catch (const IoFailure& failure) {
    return Ended("export", failure);
  }
}

// The table of a network run's NAME.h5.
ExitStatus ExportNetworkRun(const ExportOptions& options, const std::string& stem) {
  return RunToExitStatus("export", [&] {
    // The reader must outlive the WriteTable call, as the writer lambda holds it by reference.
    const NetworkResultsReader results(NetworkResultsFileOf(stem));
    StopIfInterrupted();
    const std::vector<FileIdentity> read =
        options.output != "-"
            ? std::vector<FileIdentity>{IdentityOfFile(results.path(), "the results file")}
            : std::vector<FileIdentity>{};
    return WriteTable(
        options, [&](const auto& write) { WriteNetworkExport(stem, results, options.format, write); },
        read);
  });
}

}  // namespace

ExitStatus RunExport(int argc, char** argv) {
  return RunStoppable("export", [&] { return Export(argc, argv); });
}

}  // namespace kirvo
