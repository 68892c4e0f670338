/*
 * Builds the pieces of text that refusals are made of: where a record stands, how a value is shown
 * and how a name is quoted. ShowNumber formats a number with as few decimals as represent it
 * closely.
 */
#include "casedata/refusal_text.h"

#include <cmath>
#include <cstdio>

#include "recordio/fixed_text.h"
#include "recordio/printable_text.h"

namespace kirvo {

std::string RecordPlace(std::string_view record, int position, long line) {
  std::string text(record);
  text += ' ';
  text += std::to_string(position);
  return RecordPlace(text, line);
}

std::string RecordPlace(std::string_view record, long line) {
  std::string text(record);
  text += " (LINEA ";
  text += std::to_string(line);
  text += " DEL ARCHIVO)";
  return text;
}

std::string RefusalValue(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INFINITO" : "-INFINITO";
  char buffer[64];
  const double magnitude = std::fabs(value);
  // Fixed notation would print 0.00001 as 0.0000 and hide that it is not zero, so it is shown as
  // 1.0000E-05; 0.05 stays 0.0500.
  if (value == 0.0 || (magnitude >= 0.0001 && magnitude < 1.0e7)) {
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.4E", value);
  }
  return buffer;
}

std::string QuotedName(std::string_view name) {
  std::string text = "'";
  text.append(PrintableText(name.substr(0, TrimmedLength(name))));
  text += '\'';
  return text;
}

std::string ShowNumber(double value, int min_decimals) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
  int decimals = min_decimals;
  // Adds decimals until the rounded value agrees within the tolerance, or nine are reached: 2.125
  // from one decimal tries 2.1 and 2.13, then stops at 2.125.
  while (decimals < 9) {
    const double scale = std::pow(10.0, decimals);
    const double shown = std::round(value * scale) / scale;
    if (std::fabs(shown - value) <= 1e-9 * std::max(1.0, std::fabs(value))) break;
    ++decimals;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

}  // namespace kirvo
