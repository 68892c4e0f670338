// One trial run of the clearing-time search, side by side in its two forms:
//
//   Formatting   every report row, matrix and result row is formatted and
//                then thrown away (units that discard only after the
//                record is built: how trial runs went before)
//   Skipping     the trial's own units, which declare that they discard,
//                so that no record is formatted at all
//
// on each case file given on the command line (after Google Benchmark's
// own flags), by default the WSCC 9-bus system (examples/CASE9.EST, and
// NUEVEBAR, its variant in steps of 10 ms), the one-machine UNAMAQ and the
// 39-bus CASE39 of the screening benchmark.
//
//   trial_bench [--benchmark_...] [CASE.EST ...]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "study/run_study.h"
#include "study/swing_watch.h"
#include "units/study_units.h"

namespace {

// Builds every record and drops it: the cost of a discarded output before
// units could say that they discard.
class FormattingSink : public kirvo::RecordUnit {
 public:
  std::string Describe() const override { return "formatting sink"; }

 protected:
  void Put(std::string_view text, bool) override { bytes_ += text.size(); }

 private:
  std::size_t bytes_ = 0;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RunTrial(benchmark::State& state, const std::string& text, bool skipping) {
  kirvo::FileNames names;
  names.case_file.Assign("BENCH.EST");
  long steps = 0;
  for (auto _ : state) {
    kirvo::Study study(names);
    kirvo::SeparationWatch watch;
    kirvo::TrialUnits trial("case file 'BENCH.EST'", text, &watch);
    FormattingSink console, debug, report;
    std::array<FormattingSink, 5> results;
    if (!skipping) {
      trial.units.console = &console;
      trial.units.debug = &debug;
      trial.units.report = &report;
      for (int i = 0; i < 5; ++i) trial.units.results[i] = &results[i];
    }
    kirvo::RunStudy(study, trial.units);
    benchmark::DoNotOptimize(watch.largest_separation());
    steps = watch.steps();
  }
  state.counters["steps"] = static_cast<double>(steps);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::string> cases(argv + 1, argv + argc);
  if (cases.empty()) {
    const std::filesystem::path examples = std::filesystem::path(KIRVO_SOURCE_DIR) / "examples";
    for (const char* name : {"CASE9", "NUEVEBAR", "UNAMAQ", "CASE39"}) {
      cases.push_back((examples / (std::string(name) + ".EST")).string());
    }
  }
  for (const std::string& path : cases) {
    const std::string name = std::filesystem::path(path).stem().string();
    const std::string text = ReadText(path);
    benchmark::RegisterBenchmark(("Trial/" + name + "/Formatting").c_str(),
                                 [text](benchmark::State& s) { RunTrial(s, text, false); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Trial/" + name + "/Skipping").c_str(),
                                 [text](benchmark::State& s) { RunTrial(s, text, true); })
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
