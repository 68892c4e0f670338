// One sparse-engine study of a MATPOWER network, timed in its stages, for
// bench/sparse_scale_bench.sh:
//
//   read     the file read and turned into the engine's network;
//   run      RunSparseStudy: energized part, load flow, machines, layout,
//            symbolic analysis and factors, and every integration step;
//
// with typical machines, a solid fault at the first end of the first branch
// whose opening leaves every bus energized, cleared after 50 ms by opening
// that branch.  The samples go to a sink that keeps nothing (the run's own
// cost, without storing its curves), or with --keep stay in the result as
// `kirvo run` keeps them.  It prints one line:
//
//   buses machines steps read_s run_s peak_MB fault_bus branch
//
// peak_MB is the process's peak resident memory (getrusage).
//
// Usage: sparse_scale_bench CASE.m END STEP [--keep]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "sparse/classical_machines.h"
#include "sparse/matpower_network.h"
#include "sparse/network_model.h"
#include "sparse/sparse_study.h"

namespace {

using Clock = std::chrono::steady_clock;

class NullSink : public kirvo::SparseSampleSink {
 public:
  bool Sample(const kirvo::SparseSample& sample) override {
    steps_ = sample.steps;
    return true;
  }
  bool WantsBusVoltages() const override { return false; }
  long steps() const { return steps_; }

 private:
  long steps_ = 0;
};

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The first in-service branch (case order) whose opening keeps every bus
// of the energized part energized.
int BranchToOpen(const kirvo::NetworkModel& model, const kirvo::EnergizedPart& part) {
  for (int k : part.branches) {
    if (model.branches[k].from == model.branches[k].to) continue;
    kirvo::NetworkModel without = model;
    without.branches[k].in_service = false;
    try {
      if (kirvo::SelectEnergizedPart(without).node_count() == part.node_count()) return k;
    } catch (const std::exception&) {
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: sparse_scale_bench CASE.m END STEP [--keep]\n");
    return 2;
  }
  const bool keep = argc > 4 && std::strcmp(argv[4], "--keep") == 0;
  try {
    const Clock::time_point start = Clock::now();
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const kirvo::NetworkModel model = kirvo::ReadMatpowerNetwork(text.str(), argv[1]);
    const double read_s = Seconds(start);

    const kirvo::EnergizedPart part = kirvo::SelectEnergizedPart(model);
    const int branch = BranchToOpen(model, part);
    if (branch < 0) {
      std::fprintf(stderr, "%s: no branch opens without splitting the network\n", argv[1]);
      return 1;
    }
    const long bus = model.branches[branch].from;
    NullSink sink;
    kirvo::SparseStudyOptions options{.frequency = 60.0,
                                      .step = std::stod(argv[3]),
                                      .end = std::stod(argv[2]),
                                      .events = {{.time = 0.1,
                                                  .kind = kirvo::NetworkEventKind::kFault,
                                                  .bus = bus},
                                                 {.time = 0.15,
                                                  .kind = kirvo::NetworkEventKind::kClearFault,
                                                  .bus = bus},
                                                 {.time = 0.15,
                                                  .kind = kirvo::NetworkEventKind::kOpenBranch,
                                                  .branch = branch}},
                                      .load_flow = {},
                                      .sink = keep ? nullptr : &sink};
    const std::vector<kirvo::MachineConstants> constants =
        kirvo::TypicalMachineConstants(model, part);
    const Clock::time_point run_start = Clock::now();
    const kirvo::SparseRunResult r = kirvo::RunSparseStudy(model, constants, options);
    const double run_s = Seconds(run_start);
    const long steps = keep ? static_cast<long>(r.time.size()) - 1 : sink.steps();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d %zu %ld %.6f %.6f %.1f %ld %ld-%ld\n", part.node_count(),
                r.generator.size(), steps, read_s, run_s, usage.ru_maxrss / 1024.0, bus,
                model.branches[branch].from, model.branches[branch].to);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
