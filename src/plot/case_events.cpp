#include "plot/case_events.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "casedata/case_data.h"
#include "casedata/case_layout.h"
#include "casedata/event_word_table.h"
#include "plot/text_file.h"
#include "recordio/field_read.h"
#include "recordio/fixed_text.h"
#include "recordio/io_failure.h"
#include "recordio/unit.h"

namespace kirvo {
namespace {


// Reads the fields of one fixed-column record from left to right.
class FieldCursor {
 public:
  FieldCursor(std::string_view line, const std::string& file_name, long line_number)
      : line_(line), file_name_(file_name), line_number_(line_number) {}

  std::int32_t Integer(std::size_t width) {
    std::string_view field = NumericField(width);
    std::int32_t value = 0;
    Check(ReadIntegerField(field, value), field);
    return value;
  }

  // A time or a step that is not finite ("NaN", "Inf", or an exponent past
  // the double range) gives no place on the clock: it does not read.
  double Real(std::size_t width, int decimals) {
    std::string_view field = NumericField(width);
    double value = 0.0;
    FieldStatus status = ReadRealField(field, decimals, value);
    if (status == FieldStatus::kOk && !std::isfinite(value)) status = FieldStatus::kBadReal;
    Check(status, field);
    return value;
  }

  std::string_view Text(std::size_t width) { return Take(width); }

 private:
  std::string_view Take(std::size_t width) {
    std::size_t start = position_ < line_.size() ? position_ : line_.size();
    std::size_t n = std::min(width, line_.size() - start);
    position_ += width;
    return line_.substr(start, n);
  }

  // A numeric field ends early at a comma; the next field starts after it.
  std::string_view NumericField(std::size_t width) {
    std::size_t start = position_;
    std::string_view field = Take(width);
    std::size_t comma = field.find(',');
    if (comma != std::string_view::npos) {
      field = field.substr(0, comma);
      position_ = start + comma + 1;
    }
    return field;
  }

  void Check(FieldStatus status, std::string_view field) const {
    if (status == FieldStatus::kOk) return;
    throw IoFailure::AtLine(FileLabel(file_name_), line_number_, FieldFailureReason(status),
                    "'" + std::string(field) + "'");
  }

  std::string_view line_;
  const std::string& file_name_;
  long line_number_;
  std::size_t position_ = 0;
};

// The lines of the case file with the end of file as an IoFailure.  The
// line returned by Next stays valid until the next call.
class CaseLines {
 public:
  CaseLines(std::string_view text, const std::string& file_name)
      : unit_(file_name, std::string(text)), file_name_(file_name) {}

  std::string_view Next(std::string_view what) {
    if (!unit_.GetRecord(line_)) {
      throw IoFailure::AtLine(FileLabel(file_name_), unit_.records_read() + 1, "End of file",
                      "expected " + std::string(what));
    }
    return line_;
  }
  void Skip(std::int32_t count, std::string_view what) {
    for (std::int32_t i = 0; i < count; ++i) Next(what);
  }
  FieldCursor Fields(std::string_view line) const {
    return FieldCursor(line, file_name_, unit_.records_read());
  }

 private:
  MemoryUnit unit_;
  std::string line_;
  const std::string& file_name_;
};

std::string TrimmedText(std::string_view s) { return std::string(s.substr(0, TrimmedLength(s))); }

}  // namespace

// The clock starts at minus the first step and every integrated period k
// adds MAXIT(k) steps of PASO(k), MAXIT(k) = trunc(AXIT(k)) + 1 with
// AXIT(k) = (TINICIO(k+1) - TINICIO(k)) / PASO(k); a period with AXIT below
// 1 takes no step.  Event k takes effect where period k-1 left the clock (the
// first event at 0, where the first row is).
void PlaceOnTheClock(std::vector<EventMark>& marks) {
  if (marks.empty()) return;
  double clock = -marks.front().step;
  marks.front().clock = 0.0;
  for (std::size_t k = 0; k + 1 < marks.size(); ++k) {
    double axit = (marks[k + 1].time - marks[k].time) / marks[k].step;
    if (axit >= 1.0 && std::isfinite(axit)) {
      clock += (std::trunc(axit) + 1.0) * marks[k].step;
    }
    marks[k + 1].clock = std::max(clock, 0.0);
  }
}

CaseEvents ParseCaseEvents(std::string_view text, const std::string& file_name) {
  CaseEvents events;
  CaseLines lines(text, file_name);
  for (std::string& title : events.titles) {
    std::string_view line = lines.Next(LayoutOf(CaseSection::kTitles).record);
    title = TrimmedText(line.substr(0, std::min<std::size_t>(75, line.size())));
  }
  lines.Skip(RecordCount(CaseSection::kFreeBeforeSizes, {}),
             LayoutOf(CaseSection::kFreeBeforeSizes).record);
  std::string_view sizes = lines.Next(LayoutOf(CaseSection::kSizes).record);
  FieldCursor fields = lines.Fields(sizes);
  CaseCounts counts;
  for (std::int32_t* count : {&counts.nb, &counts.nl, &counts.ntr, &counts.ng}) {
    *count = fields.Integer(8);
  }
  // Every section after the sizes up to the events, skipped by its length,
  // but for the generators: their names and H are kept.
  for (const SectionLayout& layout : kCaseSections) {
    if (layout.section <= CaseSection::kSizes || layout.section == CaseSection::kEvents) continue;
    if (layout.section != CaseSection::kGenerators) {
      lines.Skip(RecordCount(layout.section, counts), layout.record);
      continue;
    }
    for (std::int32_t g = 0; g < RecordCount(layout.section, counts); ++g) {
      FieldCursor f = lines.Fields(lines.Next(layout.record));
      CaseGenerator generator;
      generator.name = TrimmedText(f.Text(8));
      f.Text(8);     // the bus
      f.Real(8, 2);  // XD'
      generator.h = f.Real(8, 2);
      events.generators.push_back(std::move(generator));
    }
  }
  for (int i = 0; i < RecordCount(CaseSection::kEvents, counts); ++i) {
    std::string_view record = lines.Next(LayoutOf(CaseSection::kEvents).record);
    FieldCursor f = lines.Fields(record);
    EventMark mark;
    mark.time = f.Real(8, 4);
    mark.step = f.Real(8, 4);
    f.Integer(8);   // NIMPRE
    mark.nvuelco = f.Integer(8);
    if (mark.nvuelco == 0) mark.nvuelco = 1;
    FixedText<15> word(f.Text(15));
    mark.bus1 = TrimmedText(f.Text(8));
    mark.bus2 = TrimmedText(f.Text(8));
    std::string_view code = EventCodeOf(word.view());
    if (code.empty()) break;  // the run stopped at this record
    mark.code = std::string(code);
    events.marks.push_back(std::move(mark));
    if (code == "FS") break;
  }
  PlaceOnTheClock(events.marks);
  return events;
}

}  // namespace kirvo
