// A run long enough to be interrupted halfway, and the wait for a moment in
// it: for the end-to-end tests of stopped runs.
#ifndef KIRVO_TESTS_DRIVER_LONG_RUN_H_
#define KIRVO_TESTS_DRIVER_LONG_RUN_H_

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "program_run.h"

namespace kirvo::testing {

// Waits up to ten seconds for done(); false when it never came.
template <class Done>
bool WaitFor(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The one-machine case over nine periods of 32000 steps, a sample of every
// step in the report and the result files: hundreds of thousands of steps
// and tens of megabytes, long enough to be interrupted in the middle.
inline std::string LongCase() {
  std::string text = ReadFile(ExamplesFolder() / "UNAMAQ.EST");
  std::size_t at = 0;
  for (int i = 0; i < 14; ++i) at = text.find('\n', at) + 1;
  text.resize(at);
  char record[96];
  for (int k = 0; k < 9; ++k) {
    std::snprintf(record, sizeof record, "%8.4f%8.4f%8d%8d%-15s\n", 3.2 * k, 0.0001, 1, 1, "CN");
    text += record;
  }
  std::snprintf(record, sizeof record, "%8.4f%8s%8s%8s%-15s\n", 28.8, "", "", "", "FS");
  return text + record;
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_DRIVER_LONG_RUN_H_
