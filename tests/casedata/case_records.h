// Case-file records for tests, built from their 8-column fields so that the
// columns are right by construction.
#ifndef KIRVO_TESTS_CASEDATA_CASE_RECORDS_H_
#define KIRVO_TESTS_CASEDATA_CASE_RECORDS_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace kirvo::testing {

// The first `names` fields left-justified (names), the others
// right-justified (numbers); "" is a blank field.
inline std::string Record(int names, std::initializer_list<std::string_view> fields) {
  std::string record;
  int index = 0;
  for (std::string_view field : fields) {
    const std::string pad(8 - field.size(), ' ');
    record += index++ < names ? std::string(field) + pad : pad + std::string(field);
  }
  return record;
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_CASEDATA_CASE_RECORDS_H_
