// Splitting an output text into its records, for the tests of every layer.
#ifndef KIRVO_TESTS_TESTING_RECORDS_H_
#define KIRVO_TESTS_TESTING_RECORDS_H_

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

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_TESTING_RECORDS_H_
