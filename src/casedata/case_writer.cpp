#include "casedata/case_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "casedata/case_layout.h"
#include "recordio/field_read.h"
#include "recordio/fixed_text.h"
#include "recordio/io_failure.h"
#include "recordio/record_format.h"

namespace kirvo {
namespace {

constexpr std::size_t kFieldWidth = 8;

// The usual column headings, by CaseHeading.
constexpr std::string_view kDefaultHeadings[kCaseHeadings] = {
    "      NB      NL     NTR      NG  F [HZ]",
    "BARRA          V      TH      PG      QG      PL      QL",
    "DESDE   HASTA          R       X       G       B",
    "DESDE   HASTA          R       X      N1      N2     PHI",
    "MAQUINA BARRA        XD'       H       D",
    " TINICIO    PASO  NIMPRE NVUELCO EVENTO        BARRA1  BARRA2    RFALLA  XFALLA",
};

// The most decimals that fit in eight columns, with the point always
// written; empty when even the integer part does not fit.
std::string MostDecimals(double value) {
  char buffer[64];
  // The integer part's width bounds how many decimals can fit; rounding
  // may carry into one more integer digit, hence the loop from there.
  std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(value));
  const int integer_width = static_cast<int>(std::char_traits<char>::length(buffer));
  int first = static_cast<int>(kFieldWidth) - 1 - integer_width;
  if (std::fabs(value) < 1.0) ++first;  // the leading zero may go
  first = std::clamp(first, 0, 7);
  for (int d = first; d >= 0; --d) {
    std::snprintf(buffer, sizeof buffer, "%.*f", d, value);
    std::string text = buffer;
    if (d == 0) text += '.';
    while (text.size() > text.find('.') + 2 && text.back() == '0') text.pop_back();
    if (text.size() <= kFieldWidth) return text;
    if (text.size() == kFieldWidth + 1 && text.rfind("0.", 0) == 0) return text.erase(0, 1);
    if (text.size() == kFieldWidth + 1 && text.rfind("-0.", 0) == 0) return text.erase(1, 1);
  }
  return {};
}

std::string RightAligned(const std::string& text) {
  return std::string(kFieldWidth - text.size(), ' ') + text;
}

// The digits of value without a point, the field's implied decimals placing
// it: eight digits where the point would leave room for seven.
std::string ImpliedDecimals(double value, int implied_decimals) {
  const double scaled = value * std::pow(10.0, implied_decimals);
  if (!(std::fabs(scaled) < 1e8)) return {};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld", std::llround(scaled));
  return buffer;
}

// The exponent forms with the most significant digits that fit.  The
// mantissa is written with a point ("1.2345E7", "1.E-300") or as digits
// alone, the field's implied decimals then placing the point ("12345-99" in
// an F8.2 field is 12345 x 10^(-99-2)); the exponent starts with an E, or
// with its sign alone ("1.015-83"), which leaves room for one more digit.
// Empty when none fits.
enum class Mantissa { kPoint, kDigits };
std::string ExponentForm(double value, int implied_decimals, Mantissa mantissa_form,
                         bool sign_starts_exponent) {
  char buffer[64];
  for (int d = 7; d >= 0; --d) {
    std::snprintf(buffer, sizeof buffer, "%.*E", d, value);
    const std::string text = buffer;
    const std::size_t e = text.find('E');
    std::string mantissa = text.substr(0, e);
    int exponent = std::atoi(text.c_str() + e + 1);
    if (mantissa_form == Mantissa::kPoint) {
      if (mantissa.find('.') == std::string::npos) mantissa += '.';
      while (mantissa.back() == '0') mantissa.pop_back();
    } else {
      // d digits after the point become integer digits: the exponent drops
      // by d, and the implied decimals raise it back.
      const std::size_t point = mantissa.find('.');
      if (point != std::string::npos) mantissa.erase(point, 1);
      exponent = exponent - d + implied_decimals;
    }
    std::string written = mantissa;
    if (sign_starts_exponent) {
      written += exponent < 0 ? "-" : "+";
    } else {
      written += exponent < 0 ? "E-" : "E";
    }
    written += std::to_string(exponent < 0 ? -exponent : exponent);
    if (written.size() <= kFieldWidth) return written;
  }
  return {};
}

// Form n of value, in the order WriteRealField tries them.
std::string Form(int n, double value, int implied_decimals) {
  switch (n) {
    case 0: return MostDecimals(value);
    case 1: return ImpliedDecimals(value, implied_decimals);
    case 2: return ExponentForm(value, implied_decimals, Mantissa::kPoint, false);
    case 3: return ExponentForm(value, implied_decimals, Mantissa::kPoint, true);
    case 4: return ExponentForm(value, implied_decimals, Mantissa::kDigits, true);
    default: return ExponentForm(value, implied_decimals, Mantissa::kDigits, false);
  }
}

class CaseText {
 public:
  explicit CaseText(long lines_before = 0) : lines_(lines_before) {}
  void Line(std::string text) {
    text.resize(TrimmedLength(text));
    // A text that ends in a carriage return (a title, a name) keeps a blank
    // after it: the reader takes a carriage return at the end of a line for
    // the line's end.
    if (!text.empty() && text.back() == '\r') text += ' ';
    text_ += text;
    text_ += '\n';
    ++lines_;
  }
  // A heading line is read as (A75): the usual one, cut there, is written
  // whole again.
  void Heading(const CaseDescription& c, CaseHeading which) {
    const std::string& heading = c.heading(which);
    const std::string_view usual = kDefaultHeadings[static_cast<int>(which)];
    const std::string_view read_part = usual.substr(0, std::min<std::size_t>(usual.size(), 75));
    const bool usual_one = heading.empty() || heading == read_part.substr(0, TrimmedLength(read_part));
    Line(usual_one ? std::string(usual) : heading);
  }
  // The fields of the line being written.
  std::string Name(const std::string& name) const {
    std::string field = name.substr(0, kFieldWidth);
    field.resize(kFieldWidth, ' ');
    return field;
  }
  std::string Integer(long value) const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%8ld", value);
    return buffer;
  }
  std::string Real(double value, int implied_decimals, std::string_view field) const {
    const RealField written = WriteRealField(value, implied_decimals);
    if (written.fault != RealField::Fault::kNone) {
      throw IoFailure("case text", lines_ + 1,
                      written.fault == RealField::Fault::kNotFinite
                          ? "Value is not finite"
                          : "Value does not fit its eight columns",
                      std::string(field) + " = " + std::to_string(value));
    }
    return written.text;
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
  long lines_ = 0;
};

void WriteNetwork(const CaseDescription& c, CaseText& t) {
  t.Heading(c, CaseHeading::kSizes);
  t.Line(t.Integer(static_cast<long>(c.buses.size())) + t.Integer(static_cast<long>(c.lines.size())) +
         t.Integer(static_cast<long>(c.transformers.size())) +
         t.Integer(static_cast<long>(c.machines.size())) + t.Real(c.frequency, 2, "F"));
  t.Heading(c, CaseHeading::kBuses);
  for (const CaseBus& b : c.buses) {
    t.Line(t.Name(b.name) + t.Real(b.v, 2, "V") + t.Real(b.th, 2, "TH") + t.Real(b.pg, 2, "PG") +
           t.Real(b.qg, 2, "QG") + t.Real(b.pl, 2, "PL") + t.Real(b.ql, 2, "QL"));
  }
  t.Heading(c, CaseHeading::kLines);
  for (const CaseLine& l : c.lines) {
    t.Line(t.Name(l.from) + t.Name(l.to) + t.Real(l.r, 4, "R") + t.Real(l.x, 4, "X") +
           t.Real(l.g, 4, "G") + t.Real(l.b, 4, "B"));
  }
  t.Heading(c, CaseHeading::kTransformers);
  for (const CaseTransformer& x : c.transformers) {
    t.Line(t.Name(x.from) + t.Name(x.to) + t.Real(x.r, 4, "R") + t.Real(x.x, 4, "X") +
           t.Real(x.n1, 4, "N1") + t.Real(x.n2, 4, "N2") + t.Real(x.phi, 4, "PHI"));
  }
  t.Heading(c, CaseHeading::kMachines);
  for (const CaseMachine& m : c.machines) {
    t.Line(t.Name(m.name) + t.Name(m.bus) + t.Real(m.xd, 2, "XD'") + t.Real(m.h, 2, "H") +
           t.Real(m.d, 2, "D"));
  }
}

void WriteEvents(const CaseDescription& c, std::span<const CaseEvent> events, CaseText& t) {
  t.Heading(c, CaseHeading::kEvents);
  for (const CaseEvent& e : events) {
    std::string record = t.Real(e.start, 4, "TINICIO");
    if (e.step != 0.0 || e.report_interval != 0 || e.file_interval != 0) {
      record += t.Real(e.step, 4, "PASO") + t.Integer(e.report_interval) +
                t.Integer(e.file_interval);
    } else {
      record += std::string(3 * kFieldWidth, ' ');
    }
    EventWord word;  // A15: the word from the field's first column
    word.Assign(e.word);
    record += std::string(word.view()) + t.Name(e.bus1) + t.Name(e.bus2);
    if (e.fault_r != 0.0 || e.fault_x != 0.0) {
      record += t.Real(e.fault_r, 4, "RFALLA") + t.Real(e.fault_x, 4, "XFALLA");
    }
    t.Line(std::move(record));
  }
}

}  // namespace

RealField WriteRealField(double value, int implied_decimals) {
  RealField out;
  if (!std::isfinite(value)) {
    out.fault = RealField::Fault::kNotFinite;
    return out;
  }
  // The forms in order of preference: the first that reads back to the
  // value is written; where none does, the first that can be written.  Each
  // is made only when those before it do not read back (most values stop
  // at the first).
  for (int form_number = 0; form_number < 6; ++form_number) {
    const std::string form = Form(form_number, value, implied_decimals);
    if (form.empty() || form.size() > kFieldWidth) continue;
    double back = 0.0;
    if (ReadRealField(form, implied_decimals, back) != FieldStatus::kOk) continue;
    if (out.text.empty() || back == value) {
      out.text = RightAligned(form);
      out.value = back;
    }
    if (back == value) break;
  }
  if (out.text.empty()) out.fault = RealField::Fault::kTooWide;
  return out;
}

double AsWrittenWith(double value, std::string_view edit, int implied_decimals) {
  FixedText<kFieldWidth> field;
  WriteInternal(field.span(), edit, {value});
  double back = 0.0;
  ReadRealField(field.view(), implied_decimals, back);
  return back;
}

std::string WriteNetworkText(const CaseDescription& c) {
  CaseText t;
  for (const std::string& title : c.titles) t.Line(title.substr(0, 75));
  WriteNetwork(c, t);
  return t.Take();
}

std::string WriteEventText(const CaseDescription& c, std::span<const CaseEvent> events) {
  const CaseCounts counts{static_cast<std::int32_t>(c.buses.size()),
                          static_cast<std::int32_t>(c.lines.size()),
                          static_cast<std::int32_t>(c.transformers.size()),
                          static_cast<std::int32_t>(c.machines.size())};
  CaseText t(LineOf(CaseSection::kEventHeading, 1, counts) - 1);
  WriteEvents(c, events, t);
  return t.Take();
}

std::string WriteCaseText(const CaseDescription& c) {
  return WriteNetworkText(c) + WriteEventText(c, c.events);
}

}  // namespace kirvo
