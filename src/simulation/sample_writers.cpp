#include "simulation/sample_writers.h"

#include <cstring>
#include <system_error>

#include "recordio/numeric_edit.h"
#include "recordio/record_format.h"
#include "simulation/item_row.h"
#include "simulation/result_files.h"
#include "units/helper_threads.h"

namespace kirvo {

namespace {

// Collects what one row's formatted write puts, record by record, into a
// lane's text; failures name the real unit.
class LaneUnit : public RecordUnit {
 public:
  LaneUnit(std::string& bytes, std::vector<std::uint32_t>& ends, std::vector<bool>& closes,
           const RecordUnit& target)
      : bytes_(bytes), ends_(ends), closes_(closes), target_(target) {}
  std::string Describe() const override { return target_.Describe(); }

 protected:
  void Put(std::string_view text, bool ends_record) override {
    bytes_.append(text);
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    closes_.push_back(ends_record);
  }

 private:
  std::string& bytes_;
  std::vector<std::uint32_t>& ends_;
  std::vector<bool>& closes_;
  const RecordUnit& target_;
};

bool DiscardsRecords(const RecordUnit* unit) {
  return unit == nullptr || dynamic_cast<const NullUnit*>(unit) != nullptr;
}

}  // namespace

SampleWriters::SampleWriters(const StudyUnits& units, const Format& report_data,
                             const Format& file_data, int ng)
    : units_(units), report_data_(report_data), file_data_(file_data), ng_(ng) {
  if (ng_ < 1 || ng_ > kMaxGenerators) return;
  ResultFormats expected;
  BuildResultFormats(expected, ng_);
  files_from_report_ = CompileFormat(expected.report_data.view()).text() == report_data.text() &&
                       CompileFormat(expected.file.view()).text() == file_data.text();
  single_field_ = &CompileFormat("(F9.3)");
}

SampleWriters::~SampleWriters() {
  if (threads_.empty()) return;
  try {
    Drain();
  } catch (...) {
    // Stopping for another reason: that one is reported; the rows written
    // before the failure stay written.
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  to_formatters_.notify_all();
  to_writer_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool SampleWriters::UseForPeriod(std::int32_t steps, std::int32_t nimpre, std::int32_t nvuelco) {
  if (!threads_.empty()) return true;
  if (checked_) return false;
  const auto rows = [steps](std::int32_t interval) -> long {
    return interval > 0 ? steps / interval : 1;
  };
  if (rows(nimpre) + 5 * rows(nvuelco) < kThreadedRows) return false;
  checked_ = true;
  if (DiscardsRecords(units_.report)) return false;
  for (const RecordUnit* unit : units_.results) {
    if (DiscardsRecords(unit)) return false;
  }
  if (std::thread::hardware_concurrency() == 1) return false;
  Start();
  return !threads_.empty();
}

void SampleWriters::Start() {
  slots_ = std::make_unique<Slot[]>(kSlots);
  const std::size_t report_row = 16 + 40 * static_cast<std::size_t>(ng_);
  const std::size_t file_row = 16 + 11 * static_cast<std::size_t>(ng_);
  for (int k = 0; k < kSlots; ++k) {
    Slot& slot = slots_[k];
    slot.machines.resize(static_cast<std::size_t>(kSlotSamples * ng_));
    for (int lane = 0; lane < kLanes; ++lane) {
      LaneText& text = slot.lanes[lane];
      text.bytes.reserve(kSlotSamples * (lane == 0 ? report_row : file_row));
      text.ends.reserve(2 * kSlotSamples);
      text.closes.reserve(2 * kSlotSamples);
      text.sample_end.reserve(kSlotSamples);
    }
  }
  try {
    const InterruptsHeldBack held_back;
    for (int lane = 0; lane < kLanes; ++lane) {
      threads_.emplace_back([this, lane] { RunFormatter(lane); });
    }
    threads_.emplace_back([this] { RunWriter(); });
  } catch (const std::system_error&) {
    // No threads to be had: the rows are written on the integrating thread.
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    to_formatters_.notify_all();
    to_writer_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    stopping_ = false;
  }
}

void SampleWriters::BeginSlot() {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = slots_[published_ % kSlots];
  to_integrator_.wait(lock, [&] { return slot.state == SlotState::kFree; });
  slot.state = SlotState::kFilling;
  slot.sequence = published_;
  slot.count = 0;
  slot.lanes_done = 0;
  slot.report_formatted = false;
  slot.files_apart = false;
  filling_ = &slot;
}

void SampleWriters::PublishFilling(bool throw_failure) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    filling_->state = SlotState::kFormatting;
    filling_ = nullptr;
    ++published_;
  }
  to_formatters_.notify_all();
  if (throw_failure && failed_.load(std::memory_order_relaxed)) Drain();
}

void SampleWriters::Drain() {
  if (threads_.empty()) return;
  if (filling_ != nullptr) {
    if (filling_->count > 0) {
      PublishFilling(/*throw_failure=*/false);
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      filling_->state = SlotState::kFree;
      filling_ = nullptr;
    }
  }
  std::unique_lock<std::mutex> lock(mutex_);
  to_integrator_.wait(lock, [&] { return written_ == published_; });
  if (failure_ && !failure_thrown_) {
    failure_thrown_ = true;
    std::rethrow_exception(failure_);
  }
}

void SampleWriters::RunFormatter(int lane) {
  std::uint64_t next = 0;
  for (;;) {
    Slot* slot = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      to_formatters_.wait(lock, [&] { return next < published_ || stopping_; });
      if (next >= published_) return;
      slot = &slots_[next % kSlots];
    }
    // A slot whose every file row is due with a report row is put together
    // by one thread, the file rows from the report row's digits while they
    // are still at hand; such slots take turns between the first two
    // threads, and the others leave the slot alone.
    const bool together = files_from_report_ && !slot->files_apart;
    if (lane > 0 && files_from_report_ && !together) {
      std::unique_lock<std::mutex> lock(mutex_);
      to_formatters_.wait(lock, [&] { return slot->report_formatted; });
    }
    if (!failed_.load(std::memory_order_relaxed)) {
      if (!together) {
        FormatSlot(lane, *slot);
      } else if (lane == static_cast<int>(slot->sequence % 2)) {
        FormatSlotTogether(*slot);
      }
    }
    bool last = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      last = ++slot->lanes_done == kLanes;
      if (last) slot->state = SlotState::kWriting;
      if (lane == 0) slot->report_formatted = true;
    }
    if (lane == 0 && files_from_report_) to_formatters_.notify_all();
    if (last) to_writer_.notify_one();
    ++next;
  }
}

void SampleWriters::FormatSlot(int lane, Slot& slot) {
  LaneText& text = slot.lanes[lane];
  ClearLane(text);
  const RecordUnit& target =
      lane == 0 ? *units_.report : *units_.results[static_cast<std::size_t>(lane - 1)];
  LaneUnit sink(text.bytes, text.ends, text.closes, target);
  for (int s = 0; s < slot.count; ++s) {
    const SlotSample& sample = slot.samples[static_cast<std::size_t>(s)];
    try {
      if (lane == 0 && sample.report) {
        FormatReportRow(slot, s, text, sink);
      } else if (lane > 0 && sample.files) {
        if (!(files_from_report_ && sample.report && PutFileRowFromReport(lane, slot, s, text))) {
          FormatFileRow(lane, slot, s, text, sink);
        }
      }
    } catch (...) {
      text.failed_sample = s;
      text.failure = std::current_exception();
      return;
    }
    text.sample_end.push_back(static_cast<std::uint32_t>(text.ends.size()));
  }
}

// The report row of WriteReportSample.  With the report format that
// BuildResultFormats makes, (2X,F6.3,n(F8.3)), the fields are edited
// straight into the lane's text, as the format's F edits do.
void SampleWriters::FormatReportRow(const Slot& slot, int s, LaneText& text, RecordUnit& sink) {
  const SlotSample& sample = slot.samples[static_cast<std::size_t>(s)];
  const MachineSample* m = &slot.machines[static_cast<std::size_t>(s * ng_)];
  if (files_from_report_) {
    const std::size_t start = text.bytes.size();
    text.bytes.resize(start + 8 + 40 * static_cast<std::size_t>(ng_));
    char* out = text.bytes.data() + start;
    out[0] = ' ';
    out[1] = ' ';
    EditFixed(sample.t, 6, 3, out + 2);
    out += 8;
    for (int i = 0; i < ng_; ++i, out += 40) {
      EditFixed(DeltaInDegrees(m[i].delta), 8, 3, out);
      EditFixed(m[i].omega, 8, 3, out + 8);
      EditFixed(m[i].alfa, 8, 3, out + 16);
      EditFixed(m[i].pacel, 8, 3, out + 24);
      EditFixed(static_cast<double>(m[i].pelec), 8, 3, out + 32);
    }
    text.ends.push_back(static_cast<std::uint32_t>(text.bytes.size()));
    text.closes.push_back(true);
    return;
  }
  ItemRow<1 + 5 * kMaxGenerators> row;
  row.Add(sample.t);
  for (int i = 0; i < ng_; ++i) {
    row.Add(DeltaInDegrees(m[i].delta));
    row.Add(m[i].omega);
    row.Add(m[i].alfa);
    row.Add(m[i].pacel);
    row.Add(m[i].pelec);
  }
  WriteRecord(sink, report_data_, row.items());
}

// Every lane of a slot in which no file row is due without its report row:
// sample by sample the report row, then each file's row put together from
// it.  A failure stops the slot where the writer meets it: the lanes before
// it hold the sample's rows, the failing lane what it put before it failed.
void SampleWriters::FormatSlotTogether(Slot& slot) {
  std::array<LaneUnit, kLanes> sinks = {
      LaneUnit(slot.lanes[0].bytes, slot.lanes[0].ends, slot.lanes[0].closes, *units_.report),
      LaneUnit(slot.lanes[1].bytes, slot.lanes[1].ends, slot.lanes[1].closes, *units_.results[0]),
      LaneUnit(slot.lanes[2].bytes, slot.lanes[2].ends, slot.lanes[2].closes, *units_.results[1]),
      LaneUnit(slot.lanes[3].bytes, slot.lanes[3].ends, slot.lanes[3].closes, *units_.results[2]),
      LaneUnit(slot.lanes[4].bytes, slot.lanes[4].ends, slot.lanes[4].closes, *units_.results[3]),
      LaneUnit(slot.lanes[5].bytes, slot.lanes[5].ends, slot.lanes[5].closes, *units_.results[4])};
  for (LaneText& text : slot.lanes) ClearLane(text);
  for (int s = 0; s < slot.count; ++s) {
    const SlotSample& sample = slot.samples[static_cast<std::size_t>(s)];
    for (int lane = 0; lane < kLanes; ++lane) {
      LaneText& text = slot.lanes[lane];
      try {
        if (lane == 0 && sample.report) {
          FormatReportRow(slot, s, text, sinks[0]);
        } else if (lane > 0 && sample.files && !PutFileRowFromReport(lane, slot, s, text)) {
          FormatFileRow(lane, slot, s, text, sinks[static_cast<std::size_t>(lane)]);
        }
      } catch (...) {
        text.failed_sample = s;
        text.failure = std::current_exception();
        return;
      }
      text.sample_end.push_back(static_cast<std::uint32_t>(text.ends.size()));
    }
  }
}

void SampleWriters::ClearLane(LaneText& text) {
  text.bytes.clear();
  text.ends.clear();
  text.closes.clear();
  text.sample_end.clear();
  text.failed_sample = -1;
  text.failure = nullptr;
}

namespace {

// One machine value of a result file: quantity 0 .. 4 of the report's five
// (DELTA in degrees, OMEGA, ALFA, PACEL, PELEC), as its OutItem.
template <class MachineSample>
OutItem FileValue(int lane, const MachineSample& m) {
  switch (lane) {
    case 1: return DeltaInDegrees(m.delta);
    case 2: return m.omega;
    case 3: return m.alfa;
    case 4: return m.pelec;
    default: return m.pacel;
  }
}

// The place of a file's quantity among the report's five per machine.
constexpr int kReportColumnOfLane[6] = {0, 0, 1, 2, 4, 3};

}  // namespace

// One file's row of WriteResultSamples: _d, _w, _a, _E, _P.
void SampleWriters::FormatFileRow(int lane, const Slot& slot, int s, LaneText&,
                                  RecordUnit& sink) {
  const SlotSample& sample = slot.samples[static_cast<std::size_t>(s)];
  const MachineSample* m = &slot.machines[static_cast<std::size_t>(s * ng_)];
  ItemRow<1 + kMaxGenerators> row;
  row.Add(sample.t);
  for (int i = 0; i < ng_; ++i) row.Add(FileValue(lane, m[i]));
  WriteRecord(sink, file_data_, row.items());
}

// The file row of sample s from its report row: the time's eight columns
// "2X,F6.3" as they stand, then per machine 2X and the F9.3 field.  An F8.3
// field of a finite value that fits has its point in column 5; F9.3 is then
// one blank and the same eight characters.  A field without it (stars, or a
// value that is not finite) is edited again.  False when the report row is
// not there as expected (its formatting failed).
bool SampleWriters::PutFileRowFromReport(int lane, const Slot& slot, int s, LaneText& text) {
  const LaneText& report = slot.lanes[0];
  if (report.failed_sample >= 0 && s >= report.failed_sample) return false;
  const std::size_t piece = report.sample_end[static_cast<std::size_t>(s)];
  const std::size_t before = s > 0 ? report.sample_end[static_cast<std::size_t>(s - 1)] : 0;
  if (piece != before + 1) return false;  // not exactly one record
  const std::size_t begin = piece >= 2 ? report.ends[piece - 2] : 0;
  const std::size_t length = report.ends[piece - 1] - begin;
  if (length != 8 + 40 * static_cast<std::size_t>(ng_) || !report.closes[piece - 1]) return false;
  const char* row = report.bytes.data() + begin;

  const std::size_t start = text.bytes.size();
  text.bytes.resize(start + 8 + 11 * static_cast<std::size_t>(ng_));
  char* out = text.bytes.data() + start;
  std::memcpy(out, row, 8);
  out += 8;
  for (int i = 0; i < ng_; ++i, out += 11) {
    const char* field = row + 8 + 8 * (5 * i + kReportColumnOfLane[lane]);
    out[0] = ' ';
    out[1] = ' ';
    if (field[4] == '.') {
      out[2] = ' ';
      std::memcpy(out + 3, field, 8);
    } else {
      const MachineSample* m = &slot.machines[static_cast<std::size_t>(s * ng_)];
      WriteInternal(std::span<char>(out + 2, 9), *single_field_, {FileValue(lane, m[i])});
    }
  }
  text.ends.push_back(static_cast<std::uint32_t>(text.bytes.size()));
  text.closes.push_back(true);
  return true;
}

void SampleWriters::RunWriter() {
  std::uint64_t next = 0;
  for (;;) {
    Slot* slot = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      to_writer_.wait(lock, [&] {
        return (next < published_ && slots_[next % kSlots].state == SlotState::kWriting) ||
               (stopping_ && next >= published_);
      });
      if (next >= published_) return;
      slot = &slots_[next % kSlots];
    }
    if (!failed_.load(std::memory_order_relaxed)) {
      try {
        WriteSlot(*slot);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        failure_ = std::current_exception();
        failed_.store(true, std::memory_order_relaxed);
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot->state = SlotState::kFree;
      written_ = ++next;
    }
    to_integrator_.notify_one();
  }
}

void SampleWriters::WriteSlot(Slot& slot) {
  std::array<std::size_t, kLanes> piece{};  // next piece of each lane
  std::array<std::size_t, kLanes> begin{};  // where it starts in the lane's text
  const auto put_until = [&](int lane, std::size_t end_piece) {
    LaneText& text = slot.lanes[lane];
    RecordUnit& target =
        lane == 0 ? *units_.report : *units_.results[static_cast<std::size_t>(lane - 1)];
    for (; piece[lane] < end_piece; ++piece[lane]) {
      const std::size_t end = text.ends[piece[lane]];
      target.PutRecord(std::string_view(text.bytes.data() + begin[lane], end - begin[lane]),
                       text.closes[piece[lane]]);
      begin[lane] = end;
    }
  };
  for (int s = 0; s < slot.count; ++s) {
    const SlotSample& sample = slot.samples[static_cast<std::size_t>(s)];
    for (int lane = 0; lane < kLanes; ++lane) {
      if (!(lane == 0 ? sample.report : sample.files)) continue;
      LaneText& text = slot.lanes[lane];
      if (text.failed_sample == s) {
        put_until(lane, text.ends.size());  // what the failing write put before it failed
        std::rethrow_exception(text.failure);
      }
      put_until(lane, text.sample_end[static_cast<std::size_t>(s)]);
    }
  }
}

}  // namespace kirvo
