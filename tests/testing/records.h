// Splitting an output text into its records, for the tests of every layer.
#ifndef KIRVO_TESTS_TESTING_RECORDS_H_
#define KIRVO_TESTS_TESTING_RECORDS_H_

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace kirvo::testing {

// The records of an output text, each without its CR LF.
inline std::vector<std::string> Records(std::string_view output) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find("\r\n", start);
    if (end == std::string_view::npos) {
      records.emplace_back(output.substr(start));
      break;
    }
    records.emplace_back(output.substr(start, end - start));
    start = end + 2;
  }
  return records;
}

// The lines of a text ended by LF, without their ends.
inline std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The fields of one CSV line; a quoted field (a note) may hold commas.
inline std::vector<std::string> CsvFields(std::string_view line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_TESTING_RECORDS_H_
