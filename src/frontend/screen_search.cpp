/*
 * Runs one contingency's search with its energy estimate, keeping the failures it catches as text,
 * and spreads numbered tasks over threads. The threads and their caller share one atomic counter
 * and take indices from it until none are left or a task returns false. The caller works too, then
 * joins the rest.
 */
#include "frontend/screen_search.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "energy/study_estimate.h"
#include "recordio/io_failure.h"
#include "recordio/printable_text.h"
#include "study/clearing_time.h"

namespace kirvo {

ContingencySearch SearchContingency(const CaseDescription& c, const std::string& case_file_name,
                                    const std::string& fault_bus, const SearchSettings& settings,
                                    StepObserver* every_step) {
  ContingencySearch o;
  try {
    ClearingTimeCase search(c, case_file_name, fault_bus, every_step);
    // Result and energy are filled only after this call returns, so a failure caught below leaves
    // both empty.
    SearchWithEstimate found = SearchWithEnergyEstimate(search, settings);
    o.result = std::move(found.result);
    o.energy = std::move(found.energy);
  } catch (const StudyStopped& refused) {
    o.error = PrintableText(refused.reason);
  } catch (const IoFailure& failure) {
    o.error = PrintableText(failure.what());
  } catch (const std::exception& failure) {
    o.error = PrintableText(failure.what());
  }
  return o;
}

std::size_t PoolThreads(std::size_t tasks, int jobs) {
  // With 8 jobs, 3 tasks and 4 hardware threads this gives 3. The floors of 1 cover jobs of zero
  // or less, no tasks, and hardware_concurrency returning 0 when it cannot tell.
  return std::min({static_cast<std::size_t>(std::max(jobs, 1)), std::max<std::size_t>(tasks, 1),
                   std::max<std::size_t>(std::thread::hardware_concurrency(), 1)});
}

void RunOnThreadPool(std::size_t tasks, int jobs, const std::function<bool(std::size_t)>& task) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= tasks || !task(i)) return;
    }
  };
  const std::size_t threads = PoolThreads(tasks, jobs);
  std::vector<std::thread> pool;
  std::string refused;  // why a thread could not be started
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error& error) {
      refused = error.what();
      next.store(tasks);  // the threads started stop after their task
      break;
    }
  }
  if (refused.empty()) work();
  // Destroying a joinable std::thread ends the program, so the joins come before the throw below.
  for (std::thread& t : pool) t.join();
  if (!refused.empty()) {
    throw IoFailure::AtPosition({}, 0, 0, "no se pudo iniciar un hilo de busqueda: " + refused);
  }
}

}  // namespace kirvo
