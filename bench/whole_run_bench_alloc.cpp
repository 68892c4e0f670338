// Counts the heap allocations of a process: preloaded (LD_PRELOAD) into the
// built kirvo by bench/whole_run_bench.sh, it forwards malloc, calloc and
// realloc to the C library and writes the count to standard error at exit
// ("allocations: N").  Comparing two runs that differ only in their number
// of integration steps shows whether anything is allocated per step.
#include <unistd.h>

#include <cstddef>
#include <cstdio>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

static unsigned long long allocations = 0;

void* malloc(std::size_t n) {
  ++allocations;
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  ++allocations;
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  ++allocations;
  return __libc_realloc(p, n);
}
}

__attribute__((destructor)) static void ReportAllocations() {
  char line[64];
  const int n = std::snprintf(line, sizeof line, "allocations: %llu\n", allocations);
  if (n > 0) (void)!write(2, line, static_cast<std::size_t>(n));
}
