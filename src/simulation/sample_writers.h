// The sample rows of a period written off the integrating thread.
//
// Every step whose report or result-file counter is due becomes a sample:
// the time and, per machine, DELTA, OMEGA, ALFA, PACEL and PELEC, with the
// outputs it is due for.  The integrating thread only copies samples into
// the slot it is filling; a full slot goes to the formatting threads (one
// for the report rows, one per result file), each of which formats its rows
// into its own text in the slot, exactly as the rows are formatted on the
// integrating thread (WriteReportSample, WriteResultSamples).  A writing
// thread then passes the slot's records to the units in the order of the
// integrating thread's own writes: sample after sample, the report row, then
// the rows of _d, _w, _a, _E, _P.  Where a step is due in the report and in
// the result files, a result-file row is put together from the report row
// of the same step instead of converting the same values again: its fields
// are F9.3 where the report's are F8.3, and a finite value that fits in
// F8.3 is in F9.3 one blank and the same characters (one that does not fit,
// or is not finite, is edited again).  A slot in which no file row is due
// without its report row (as with both intervals 1) is formatted
// whole by one thread, sample by sample the report row and then the file
// rows, while their digits are at hand; such slots take turns between two
// threads.  Every unit therefore receives the same records, in the same
// order, through the same buffered writes: the same bytes, the same
// succession of file contents, and on a failure the same first failure,
// with every other unit holding what it held at that point.
//
// Drain() returns once every sample pushed has been written, and rethrows
// the first failure (an IoFailure of a unit, or anything the formatting
// threw) where the integration would have met it; the caller drains at the
// end of every period, before anything else is written to these units, and
// before a stop that the step observer takes (an interrupt) goes on.  The
// destructor drains too (a stop for any other reason) and joins the threads.
// After a failure nothing more is written; pushes are dropped until the
// failure is rethrown at the next full slot or drain.
//
// Used only for periods with many rows (a short period is written on the
// integrating thread, where starting threads would cost more than it saves)
// and never for units that discard their records.  Memory is allocated when
// the threads start (the row texts reach their full size in the first
// slots), never per sample.
#ifndef KIRVO_SIMULATION_SAMPLE_WRITERS_H_
#define KIRVO_SIMULATION_SAMPLE_WRITERS_H_

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "casedata/case_data.h"
#include "recordio/format.h"
#include "units/study_units.h"

namespace kirvo {

class SampleWriters {
 public:
  // Rows per slot and slots in flight: about 1 MB of text per slot for ten
  // machines.
  static constexpr int kSlotSamples = 1024;
  static constexpr int kSlots = 4;
  // A period with fewer rows than this is written on the integrating thread.
  static constexpr long kThreadedRows = 2 * kSlotSamples;

  // ng: the machine count of the run.
  SampleWriters(const StudyUnits& units, const Format& report_data, const Format& file_data,
                int ng);
  ~SampleWriters();
  SampleWriters(const SampleWriters&) = delete;
  SampleWriters& operator=(const SampleWriters&) = delete;

  // Whether a period of steps steps with these intervals goes through the
  // threads; starts them on the first such period.  False when the units
  // discard their records, when the machine has one processor, or when the
  // threads cannot be started.
  bool UseForPeriod(std::int32_t steps, std::int32_t nimpre, std::int32_t nvuelco);

  // One sample at data.t; report and files say which rows are due.
  void Push(const CaseData& data, bool report, bool files) {
    if (filling_ == nullptr) BeginSlot();
    SlotSample& s = filling_->samples[static_cast<std::size_t>(filling_->count)];
    s.t = data.t;
    s.report = report;
    s.files = files;
    if (files && !report) filling_->files_apart = true;
    MachineSample* out = &filling_->machines[static_cast<std::size_t>(filling_->count * ng_)];
    for (int i = 1; i <= ng_; ++i) {
      const MachineState& m = data.machine[i];
      out[i - 1] = {m.delta, m.omega, m.alfa, m.pacel, m.pelec};
    }
    if (++filling_->count == kSlotSamples) PublishFilling(/*throw_failure=*/true);
  }

  // Waits until everything pushed is written; rethrows the first failure.
  void Drain();

 private:
  struct MachineSample {
    double delta, omega, alfa, pacel;
    float pelec;
  };
  struct SlotSample {
    double t;
    bool report, files;
  };
  // What one formatting thread made of one slot: the records' texts one
  // after the other, where each ends and whether it is ended.
  struct LaneText {
    std::string bytes;
    std::vector<std::uint32_t> ends;
    std::vector<bool> closes;
    std::vector<std::uint32_t> sample_end;  // records up to each sample's end
    int failed_sample = -1;                 // formatting threw at this sample
    std::exception_ptr failure;
  };
  enum class SlotState { kFree, kFilling, kFormatting, kWriting };
  struct Slot {
    SlotState state = SlotState::kFree;
    std::uint64_t sequence = 0;
    int count = 0;
    int lanes_done = 0;
    bool report_formatted = false;  // lane 0 is done with the slot
    bool files_apart = false;       // a file row is due without its report row
    std::array<SlotSample, kSlotSamples> samples{};
    std::vector<MachineSample> machines;
    std::array<LaneText, 6> lanes;
  };
  static constexpr int kLanes = 6;  // the report, then _d, _w, _a, _E, _P

  void Start();
  void BeginSlot();
  void PublishFilling(bool throw_failure);
  void WaitWritten(std::unique_lock<std::mutex>& lock);
  void RunFormatter(int lane);
  void RunWriter();
  void FormatSlot(int lane, Slot& slot);
  void FormatSlotTogether(Slot& slot);
  void FormatReportRow(const Slot& slot, int s, LaneText& text, RecordUnit& sink);
  static void ClearLane(LaneText& text);
  void FormatFileRow(int lane, const Slot& slot, int s, LaneText& text, RecordUnit& sink);
  bool PutFileRowFromReport(int lane, const Slot& slot, int s, LaneText& text);
  void WriteSlot(Slot& slot);

  StudyUnits units_;
  const Format& report_data_;
  const Format& file_data_;
  int ng_ = 0;
  // The report and file row formats are the ones BuildResultFormats makes,
  // so that file rows can be put together from report rows.
  bool files_from_report_ = false;
  const Format* single_field_ = nullptr;  // (F9.3), for the values edited again
  bool checked_ = false;
  bool enabled_ = false;

  std::mutex mutex_;
  std::condition_variable to_formatters_;  // a slot published, or stopping
  std::condition_variable to_writer_;      // a slot formatted, or stopping
  std::condition_variable to_integrator_;  // a slot written
  std::unique_ptr<Slot[]> slots_;
  Slot* filling_ = nullptr;
  std::uint64_t published_ = 0;  // slots handed to the formatters
  std::uint64_t written_ = 0;    // slots the writer is done with
  bool stopping_ = false;
  std::atomic<bool> failed_{false};  // the writer met a failure
  bool failure_thrown_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

}  // namespace kirvo

#endif  // KIRVO_SIMULATION_SAMPLE_WRITERS_H_
