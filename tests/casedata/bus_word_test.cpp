#include "casedata/bus_word.h"

#include <gtest/gtest.h>

namespace kirvo {
namespace {

TEST(BusNamedBy, TakesANameFirstThenTheRecordNumber) {
  CaseDescription c;
  for (const char* name : {"NORTE", "7", "SUR"}) c.buses.push_back({.name = name});
  struct Case {
    const char* word;
    const char* bus;
  } const cases[] = {
      {"NORTE", "NORTE"},
      {"1", "NORTE"},
      {"3", "SUR"},
      {"7", "7"},    // a bus named 7 is that bus, not the seventh
      {"2", "7"},
      {"4", ""},     // past the last record
      {"0", ""},
      {"-1", ""},
      {"2x", ""},
      {"", ""},
      {"OESTE", ""},
      {"99999999999999999999999", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(BusNamedBy(c, k.word), k.bus) << "'" << k.word << "'";
}

}  // namespace
}  // namespace kirvo
