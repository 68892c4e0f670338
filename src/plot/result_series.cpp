/*
 * Parses the fixed layout of the result files into ResultSeries, from memory or from disk.
 * ParseResultText and ReadResultFile each hand a line source to ParseResultLines, which takes the
 * banner, the names and the samples in that order, since the names fix how many fields a sample
 * must have. ReadResultFiles runs one such read per quantity at the same time, and ReadResultSet
 * adds the check that the machine names agree. A layout fault leaves through FailAt as an
 * exception, so no half-parsed series is returned. RelativeAngles derives a new series from a
 * parsed one.
 */
#include "plot/result_series.h"

#include <charconv>
#include <cstdint>
#include <future>
#include <cmath>
#include <limits>

#include "recordio/io_failure.h"
#include "recordio/record_length.h"
#include "recordio/whole_file.h"
#include "recordio/unit.h"
#include "textio/text_file.h"

namespace kirvo {
namespace {

constexpr std::size_t kNameColumn = 12;   // 0-based start of machine 1's name
constexpr std::size_t kNameSpacing = 12;  // columns from one name to the next
constexpr std::size_t kNameWidth = 8;

// Cuts the quoted text at 100 characters, so that a very long line does not flood the message.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kLongest = 100;
  std::string q = "'";
  q.append(text.substr(0, kLongest));
  if (text.size() > kLongest) q.append("...");
  q.append("'");
  return q;
}

// Callers rely on this not returning: the code after a failed check takes the condition as met.
[[noreturn]] void FailAt(const std::string& file_name, long line, std::string reason,
                         std::string detail = {}) {
  throw IoFailure::AtLine(FileLabel(file_name), line, std::move(reason), std::move(detail));
}

std::string_view TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
  return s.substr(0, n);
}

// An empty field passes the loop untouched, so it is refused separately at the end.
bool IsAsterisks(std::string_view field) {
  for (char c : field) {
    if (c != '*') return false;
  }
  return !field.empty();
}

// One blank-separated field of a sample line.
enum class FieldKind { kNumber, kAsterisks, kNotFinite, kBad };

// The fields as the run writes them (F6.3, F9.3: an optional sign, digits,
// a point, digits): the integer of all the digits divided by the power of
// ten of the decimals.  Both are exact doubles (up to 15 digits), so the
// quotient is the correctly rounded value of the decimal, as from_chars
// gives it.  Anything else goes to from_chars.
bool ParsePlainDecimal(std::string_view field, double& value) {
  // Indexed by the number of decimals, which cannot pass 15 because ParsePlainDecimal gives up at
  // the 16th digit.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  bool negative = false;
  if (i < field.size() && field[i] == '-') {
    negative = true;
    ++i;
  }
  std::uint64_t digits = 0;
  int count = 0, decimals = 0;
  bool point = false;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      // Leading zeros count as digits as well. Stopping here also keeps the integer far below the
      // limit of 64 bits.
      if (++count > 15) return false;
      if (point) ++decimals;
    } else {
      return false;
    }
  }
  // Without a digit ("", "-", ".") there is no number; ParseField then tries its other readings.
  if (count == 0) return false;
  // "12.345" gives digits 12345 and decimals 3, hence 12345 / 1000.
  value = static_cast<double>(digits) / kPowers[decimals];
  if (negative) value = -value;
  return true;
}

// Tries the plain form first, as nearly every field has it. The kind tells whether value may be
// used: for kAsterisks it is not set, and for kNotFinite it holds a NaN or an infinity.
FieldKind ParseField(std::string_view field, double& value) {
  if (ParsePlainDecimal(field, value)) return FieldKind::kNumber;
  if (IsAsterisks(field)) return FieldKind::kAsterisks;
  std::string_view digits = field;
  // from_chars takes no leading plus sign, so one is removed before the call.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+') {
    return FieldKind::kBad;
  }
  auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value,
                      std::chars_format::general);
  // The whole field must be consumed, so "12x" is bad. A decimal beyond the range of a double,
  // such as 1e999, comes back as an error and is bad too, not kNotFinite; that kind is for
  // spelled-out NaN and Inf.
  if (error != std::errc() || end != digits.data() + digits.size()) return FieldKind::kBad;
  return std::isfinite(value) ? FieldKind::kNumber : FieldKind::kNotFinite;
}

// The fields are views into line and hold only while its text stays unchanged. Runs of blanks give
// no empty fields. The vector is the caller's, so its storage serves again for the next line.
void SplitOnBlanks(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
}

void ParseBanner(std::string_view line, ResultSeries& series) {
  if (!line.starts_with(kResultFileBanner)) {
    FailAt(series.file_name, 1, "Not a result file: line 1 is not the KIRVOPAX banner",
           Quoted(line));
  }
  // Only trailing blanks go; a blank right after the banner would stay in the name.
  series.case_file = std::string(TrimRight(line.substr(kResultFileBanner.size())));
}

void ParseNames(std::string_view raw, ResultSeries& series) {
  std::string_view line = TrimRight(raw);
  auto bad = [&](std::string reason) { FailAt(series.file_name, 2, std::move(reason), Quoted(raw)); };
  if (!line.starts_with(kResultTimeHeading)) bad("Bad header line: expected '  tiempo' in columns 1-8");
  // The trimmed line ends in a character that is not blank, so passing this test means at least
  // one name is there.
  if (line.size() <= kNameColumn) bad("Header line names no machine");
  for (std::size_t start = kNameColumn; start < line.size(); start += kNameSpacing) {
    // For the second machine start is 24: the gap is at 20 to 23 counted from 0, which the message
    // gives as columns 21-24.
    std::string_view gap = line.substr(start - 4, 4);
    if (gap != "    ") {
      bad("Bad header line: columns " + std::to_string(start - 3) + "-" + std::to_string(start) +
          " must be blank");
    }
    // The last name may be shorter than 8 characters, since the line was trimmed; substr stops at
    // its end. A blank name before another one is kept as "", so that the later machines keep
    // their positions.
    std::string_view name = TrimRight(line.substr(start, kNameWidth));
    series.machine_names.emplace_back(name);
  }
  // One empty curve per machine, for ParseSample to append to.
  series.values.assign(series.machine_names.size(), {});
}

void ParseSample(std::string_view line, long line_number, std::vector<std::string_view>& fields,
                 std::vector<double>& row, ResultSeries& series) {
  SplitOnBlanks(line, fields);
  const std::size_t machines = series.machine_count();
  if (fields.size() != machines + 1) {
    FailAt(series.file_name, line_number,
           "Wrong number of fields: expected " + std::to_string(machines + 1) + " (tiempo and " +
               std::to_string(machines) + " machines), found " + std::to_string(fields.size()),
           Quoted(line));
  }
  double t = 0.0;
  FieldKind time_kind = ParseField(fields[0], t);
  if (time_kind == FieldKind::kBad) {
    FailAt(series.file_name, line_number, "Bad value in field 1 (tiempo)", Quoted(fields[0]));
  }
  // Leaves before the machine fields are parsed: in a dropped sample only their number has been
  // checked.
  if (time_kind != FieldKind::kNumber) {
    ++series.dropped_samples;
    return;
  }
  // Check the whole line before keeping any of it.
  row.resize(machines);
  long gaps = 0;
  long not_finite = 0;
  for (std::size_t m = 0; m < machines; ++m) {
    double v = 0.0;
    switch (ParseField(fields[m + 1], v)) {
      case FieldKind::kNumber:
        row[m] = v;
        break;
      case FieldKind::kAsterisks:
        row[m] = std::numeric_limits<double>::quiet_NaN();
        ++gaps;
        break;
      case FieldKind::kNotFinite:
        row[m] = std::numeric_limits<double>::quiet_NaN();
        ++not_finite;
        break;
      // No break is needed, as FailAt throws. The time is field 1, so machine index 0 stands in
      // field 2.
      case FieldKind::kBad:
        FailAt(series.file_name, line_number,
               "Bad value in field " + std::to_string(m + 2) + " (machine " +
                   series.machine_names[m] + ")",
               Quoted(fields[m + 1]));
    }
  }
  // Times and curves grow together, and only here, so values[m][i] belongs to times[i] and all
  // curves have equal length.
  series.times.push_back(t);
  for (std::size_t m = 0; m < machines; ++m) series.values[m].push_back(row[m]);
  series.gaps += gaps;
  series.not_finite += not_finite;
}

}  // namespace

namespace {

// The series of the lines next gives (bool next(std::string& line, bool&
// cut)); a last line without its end is parsed unless drop_cut_line.
template <typename Next>
ResultSeries ParseResultLines(Next&& next, const std::string& file_name, bool drop_cut_line) {
  ResultSeries series;
  series.file_name = file_name;
  std::string line;
  long number = 0;
  // Counts lines from 1 for the messages. The line sources leave cut alone when they have no more
  // lines, so series.cut ends up describing the last line read.
  auto get = [&] {
    if (!next(line, series.cut)) return false;
    ++number;
    return true;
  };
  if (!get()) FailAt(file_name, 1, "End of file: the file is empty");
  ParseBanner(line, series);
  if (!get()) FailAt(file_name, 2, "End of file before the machine names");
  ParseNames(line, series);
  std::vector<std::string_view> fields;
  std::vector<double> row;
  while (get()) {
    // Only a sample can be left out this way; a cut banner or name line is still parsed.
    // series.cut stays true, so the caller can tell that a line was left out.
    if (series.cut && drop_cut_line) break;
    // A blank line is a fault even as the last one of the file.
    if (TrimRight(line).empty()) FailAt(file_name, number, "Empty sample line");
    ParseSample(line, number, fields, row, series);
  }
  return series;
}

}  // namespace

ResultSeries ParseResultText(std::string_view text, const std::string& file_name) {
  std::size_t position = 0;
  auto next = [&](std::string& line, bool& cut) {
    // A text that ends in a line feed leaves position at its size, so no empty line follows the
    // last one.
    if (position >= text.size()) return false;
    std::size_t end = text.find('\n', position);
    cut = end == std::string_view::npos;
    std::size_t stop = cut ? text.size() : end;
    // The CR is removed only in front of a line feed; a cut line keeps all its characters.
    if (!cut && stop > position && text[stop - 1] == '\r') --stop;
    line.assign(text.substr(position, stop - position));
    position = cut ? text.size() : end + 1;
    return true;
  };
  return ParseResultLines(next, file_name, false);
}

ResultSeries ReadResultFile(const std::string& file_name, bool drop_cut_line) {
  LineReader reader(file_name, kMaxRecordLength);
  auto next = [&](std::string& line, bool& cut) {
    if (!reader.Next(line)) return false;
    cut = reader.last_line_cut();
    return true;
  };
  return ParseResultLines(next, file_name, drop_cut_line);
}

ResultSet ReadResultFiles(const std::string& case_stem, bool drop_cut_lines) {
  // The five files are read side by side (a long run writes tens of
  // megabytes to each); the first failure in the order of the quantities is
  // the one reported.
  std::array<std::future<ResultSeries>, kResultQuantityCount> reads;
  for (ResultQuantity q : kResultQuantities) {
    // The async policy is given outright because the default one may defer each read until get(),
    // which would run them one after another.
    reads[static_cast<int>(q)] = std::async(std::launch::async, ReadResultFile,
                                            case_stem + std::string(ResultSuffix(q)),
                                            drop_cut_lines);
  }
  ResultSet set;
  for (ResultQuantity q : kResultQuantities) {
    // get() rethrows the failure of that read. The futures still held then wait for their own
    // reads when destroyed, so no thread outlives this call.
    set.series[static_cast<int>(q)] = reads[static_cast<int>(q)].get();
  }
  return set;
}

ResultSet ReadResultSet(const std::string& case_stem) {
  ResultSet set = ReadResultFiles(case_stem);
  const ResultSeries& angles = set.of(ResultQuantity::kAngle);
  for (const ResultSeries& series : set.series) {
    if (series.machine_names != angles.machine_names) {
      std::string listed;
      for (const std::string& n : series.machine_names) listed += (listed.empty() ? "" : ", ") + n;
      FailAt(series.file_name, 2, "Machine names differ from those of " + angles.file_name,
             Quoted(listed));
    }
  }
  return set;
}

// reference must be below machine_count(); it is used as an index without a check.
ResultSeries RelativeAngles(const ResultSeries& angles, std::size_t reference) {
  // Filled field by field rather than copied, so that gaps is counted afresh. A NaN that came from
  // a NaN or Inf field now counts in gaps, and not_finite stays 0.
  ResultSeries relative;
  relative.file_name = angles.file_name;
  relative.case_file = angles.case_file;
  relative.machine_names = angles.machine_names;
  relative.times = angles.times;
  relative.dropped_samples = angles.dropped_samples;
  relative.values.assign(angles.machine_count(), {});
  const std::vector<double>& base = angles.values[reference];
  for (std::size_t m = 0; m < angles.machine_count(); ++m) {
    std::vector<double>& out = relative.values[m];
    // The reference machine's own curve becomes 0, or NaN at its gaps. With three machines, one
    // gap in the reference alone adds 3 to gaps.
    out.resize(angles.times.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      // NaN propagates through the difference: a gap in either curve.
      out[i] = angles.values[m][i] - base[i];
      if (std::isnan(out[i])) ++relative.gaps;
    }
  }
  return relative;
}

}  // namespace kirvo
