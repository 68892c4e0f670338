/*
 * Flushes a run's debug and result units through one helper that skips null units and holds back a
 * failure.
 */
#include "units/output_flush.h"

#include <optional>

#include "recordio/io_failure.h"

namespace kirvo {

void FlushOutputsBeforeEnd(const StudyUnits& units) {
  std::optional<IoFailure> first;
  auto flush = [&](RecordUnit* unit) {
    if (unit == nullptr) return;
    try {
      unit->Flush();
    } catch (const IoFailure& failure) {
      // Later failures are dropped; the first one is kept.
      if (!first) first.emplace(failure);
    }
  };
  flush(units.debug);
  for (RecordUnit* result : units.results) flush(result);
  if (first) throw *first;
}

}  // namespace kirvo
