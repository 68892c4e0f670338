// No step of a sparse run allocates: a run of twice the steps makes
// exactly as many allocations (its memory is set before the first step,
// in the same number of pieces, only larger).  Every allocation of this
// test program goes through the counting operator new below.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "sparse/sparse_study.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// GCC cannot see that the replaced operator new below is malloc's, and
// warns at every inlined delete that pairs with it.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
// Every form that frees what the forms above took, so that no allocation of
// this program is freed by another allocator than its own (the sanitizers
// check the pairs).
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace kirvo {
namespace {

NetworkModel ThreeBuses() {
  NetworkModel model;
  model.name = "three buses";
  model.base_mva = 100.0;
  model.buses = {{.number = 1, .type = BusType::kReference},
                 {.number = 2, .type = BusType::kPV},
                 {.number = 3, .type = BusType::kPQ, .pd = 150.0, .qd = 40.0}};
  model.branches = {{.from = 1, .to = 3, .r = 0.01, .x = 0.1, .b = 0.05},
                    {.from = 2, .to = 3, .r = 0.01, .x = 0.12, .b = 0.05},
                    {.from = 1, .to = 2, .r = 0.02, .x = 0.2}};
  model.generators = {{.bus = 1, .pg = 70.0, .vg = 1.02, .mbase = 100.0},
                      {.bus = 2, .pg = 80.0, .vg = 1.01, .mbase = 100.0}};
  return model;
}

long AllocationsOfRun(double end) {
  const NetworkModel model = ThreeBuses();
  const std::vector<MachineConstants> constants(2, MachineConstants{.rating_mva = 100.0});
  SparseStudyOptions options{
      .frequency = 50.0, .step = 0.001, .end = end, .events = {}, .load_flow = {}};
  options.events = {{.time = 0.1, .kind = NetworkEventKind::kFault, .bus = 3},
                    {.time = 0.2, .kind = NetworkEventKind::kClearFault, .bus = 3},
                    {.time = 0.2, .kind = NetworkEventKind::kOpenBranch, .branch = 2}};
  const long before = allocations.load();
  const SparseRunResult r = RunSparseStudy(model, constants, options);
  const long made = allocations.load() - before;
  EXPECT_EQ(r.time.size(), static_cast<std::size_t>(end / 0.001 + 1.5));
  return made;
}

TEST(SparseStudyMemory, TwiceTheStepsMakeNoMoreAllocations) {
  const long shorter = AllocationsOfRun(1.0);
  const long longer = AllocationsOfRun(2.0);
  EXPECT_GT(shorter, 0);
  EXPECT_EQ(longer, shorter);
}

}  // namespace
}  // namespace kirvo
