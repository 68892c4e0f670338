// The formatted transfers: writes to a unit, reads from a unit, internal
// writes into a text, and the list-directed write.  Each builds or takes
// apart whole records and walks the parsed format (format_walk.h).
#include "recordio/record_format.h"

#include <cstring>
#include <string>

#include "recordio/field_read.h"
#include "recordio/format.h"
#include "recordio/format_walk.h"
#include "recordio/numeric_edit.h"
#include "recordio/short_columns.h"

namespace kirvo {

namespace {

// Record buffers that keep their storage from one statement to the next,
// so that a warm write allocates nothing.  A write made while another is
// handing over its record (a unit that itself writes) gets the next one.
// The buffer's size is its usable storage: it is never shrunk or cleared,
// and each user keeps its own count of the characters that hold a record.
class BorrowedBuffer {
 public:
  BorrowedBuffer() : buffer_(depth_ < kPool ? pool_[depth_] : own_) { ++depth_; }
  ~BorrowedBuffer() { --depth_; }
  BorrowedBuffer(const BorrowedBuffer&) = delete;
  BorrowedBuffer& operator=(const BorrowedBuffer&) = delete;
  std::string& get() { return buffer_; }

 private:
  static constexpr int kPool = 4;
  static thread_local std::string pool_[kPool];
  static thread_local int depth_;
  std::string own_;
  std::string& buffer_;
};
thread_local std::string BorrowedBuffer::pool_[BorrowedBuffer::kPool];
thread_local int BorrowedBuffer::depth_ = 0;

// A record being built in a borrowed buffer: fields are edited straight
// into its columns, and the finished record is handed over as one view.
class RecordText {
 public:
  explicit RecordText(std::string& storage)
      : storage_(storage), columns_(storage.data()), capacity_(storage.size()) {}

  // Makes n more columns at the end of the record; returns the first.
  char* Extend(std::size_t n) {
    if (n > capacity_ - length_) [[unlikely]] Grow(n);
    char* const at = columns_ + length_;
    length_ += n;
    return at;
  }
  void Append(std::string_view text) { CopyColumns(Extend(text.size()), text.data(), text.size()); }
  void AppendBlanks(std::size_t n) { FillBlanks(Extend(n), n); }
  void Clear() { length_ = 0; }
  std::string_view view() const { return {columns_, length_}; }

 private:
  static constexpr std::size_t kFirstStorage = 1024;
  [[gnu::noinline, gnu::cold]] void Grow(std::size_t n) {
    std::size_t size = capacity_ < kFirstStorage ? kFirstStorage : capacity_;
    while (size - length_ < n) size *= 2;
    storage_.resize(size);
    columns_ = storage_.data();
    capacity_ = storage_.size();
  }

  std::string& storage_;
  char* columns_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

const char* KindName(OutItem::Kind kind) {
  switch (kind) {
    case OutItem::Kind::kInteger: return "integer";
    case OutItem::Kind::kDouble: return "double";
    case OutItem::Kind::kSingle: return "single-precision";
    case OutItem::Kind::kText: return "text";
  }
  return "?";
}

const char* KindName(InItem::Kind kind) {
  switch (kind) {
    case InItem::Kind::kInteger: return "integer";
    case InItem::Kind::kDouble: return "double";
    case InItem::Kind::kText: return "text";
  }
  return "?";
}

std::string DescriptorText(const FormatElement& e) {
  std::string s(1, EditLetter(e.kind));
  if (e.width > 0) s += std::to_string(e.width);
  if (e.kind == EditKind::kReal) s += "." + std::to_string(e.decimals);
  return s;
}

[[noreturn]] void FailMismatch(std::string where, long record, const char* kind,
                               std::size_t item, const FormatElement& e, const Format& format) {
  throw IoFailure(std::move(where), record, "Item does not fit its edit descriptor",
                  std::string(kind) + " item " + std::to_string(item + 1) + " for " +
                      DescriptorText(e) + " in '" + format.text() + "'");
}

// Builds records from items.  Sink: EndRecord(std::string_view) takes a
// finished record; Where() and Record() name the place for an error.
template <class Sink>
class RecordWriter {
 public:
  RecordWriter(const Format& format, std::span<const OutItem> items, std::string& storage,
               Sink& sink)
      : format_(format), items_(items), record_(storage), sink_(sink) {}

  bool ItemsLeft() const { return next_ < items_.size(); }

  template <EditKind kind>
  void Data(const FormatElement& e) {
    if constexpr (kind == EditKind::kText) {
      const std::size_t index = next_++;
      const OutItem& item = items_[index];
      if (item.kind != OutItem::Kind::kText) Mismatch(index, e);
      const std::string_view text = item.text;
      const std::size_t width = e.width > 0 ? static_cast<std::size_t>(e.width) : text.size();
      if (text.size() >= width) {
        record_.Append(text.substr(0, width));
      } else {
        record_.AppendBlanks(width - text.size());
        record_.Append(text);
      }
    } else {
      NumericField<kind>(e, record_.Extend(static_cast<std::size_t>(e.width)));
    }
  }
  bool FieldRun(std::string_view lead, const FormatElement& data, int passes) {
    switch (data.kind) {
      case EditKind::kInteger: return NumericPasses<EditKind::kInteger>(lead, data, passes);
      case EditKind::kReal: return NumericPasses<EditKind::kReal>(lead, data, passes);
      default: return TextPasses(lead, data, passes);
    }
  }
  void Blanks(int n) { record_.AppendBlanks(static_cast<std::size_t>(n)); }
  void Literal(std::string_view text) { record_.Append(text); }
  void RecordEnd() {
    sink_.EndRecord(record_.view());
    record_.Clear();
  }
  // The last record, still open.
  std::string_view record() const { return record_.view(); }

 private:
  // The next item in an I or F field at columns out[0, e.width).
  template <EditKind kind>
  void NumericField(const FormatElement& e, char* out) {
    const std::size_t index = next_++;
    const OutItem& item = items_[index];
    if constexpr (kind == EditKind::kInteger) {
      if (item.kind != OutItem::Kind::kInteger) Mismatch(index, e);
      EditInteger(item.integer, e.width, out);
    } else {
      if (item.kind != OutItem::Kind::kDouble && item.kind != OutItem::Kind::kSingle) {
        Mismatch(index, e);
      }
      EditFixed(item.real, e.width, e.decimals, out);
    }
  }

  // The passes of a field run of I or F fields.  Their columns are known,
  // so the run makes room once: a pass begins with its lead, whatever is
  // left, and the fields of the last pass begun stop where the items do.
  template <EditKind kind>
  bool NumericPasses(std::string_view lead, const FormatElement& data, int passes) {
    const std::size_t width = static_cast<std::size_t>(data.width);
    const std::size_t repeat = static_cast<std::size_t>(data.repeat);
    const std::size_t left = items_.size() - next_;
    const std::size_t pass_count = passes == kUnlimited
                                       ? (left == 0 ? 1 : (left + repeat - 1) / repeat)
                                       : static_cast<std::size_t>(passes);
    const bool completed = left >= pass_count * repeat;
    const std::size_t fields = completed ? pass_count * repeat : left;
    const std::size_t begun = completed ? pass_count : left / repeat + 1;
    char* at = record_.Extend(begun * lead.size() + fields * width);
    if (lead.empty()) {
      // The fields of all passes side by side.
      for (std::size_t field = 0; field < fields; ++field, at += width) {
        NumericField<kind>(data, at);
      }
      return completed;
    }
    std::size_t unwritten = fields;
    for (std::size_t pass = 0; pass < begun; ++pass) {
      CopyColumns(at, lead.data(), lead.size());
      at += lead.size();
      const std::size_t count = unwritten < repeat ? unwritten : repeat;
      for (std::size_t r = 0; r < count; ++r, at += width) NumericField<kind>(data, at);
      unwritten -= count;
    }
    return completed;
  }

  // The same for A fields, whose width may be the item's own length.
  bool TextPasses(std::string_view lead, const FormatElement& data, int passes) {
    for (int pass = 0; passes == kUnlimited ? pass == 0 || ItemsLeft() : pass < passes; ++pass) {
      record_.Append(lead);
      for (int r = 0; r < data.repeat; ++r) {
        if (!ItemsLeft()) return false;
        Data<EditKind::kText>(data);
      }
    }
    return true;
  }

  [[noreturn]] void Mismatch(std::size_t index, const FormatElement& e) {
    FailMismatch(sink_.Where(), sink_.Record(), KindName(items_[index].kind), index, e, format_);
  }

  const Format& format_;
  std::span<const OutItem> items_;
  std::size_t next_ = 0;
  RecordText record_;
  Sink& sink_;
};

struct UnitSink {
  RecordUnit& unit;
  void EndRecord(std::string_view record) { unit.PutRecord(record, true); }
  std::string Where() const { return unit.Describe(); }
  long Record() const { return unit.records_written() + 1; }
};

struct InternalSink {
  const Format& format;
  std::size_t length;
  [[noreturn]] void EndRecord(std::string_view) {
    throw IoFailure(Where(), 1, "End of record",
                    "'" + format.text() + "' writes more than one record");
  }
  std::string Where() const {
    return "internal text of " + std::to_string(length) + " characters";
  }
  long Record() const { return 1; }
};

// Takes fields out of records into items.
class RecordReader {
 public:
  RecordReader(RecordUnit& unit, const Format& format, std::span<const InItem> items,
               std::string& record)
      : unit_(unit), format_(format), items_(items), record_(record) {}

  void NextRecord() {
    if (!unit_.GetRecord(record_)) {
      throw IoFailure(unit_.Describe(), unit_.records_read() + 1, "End of file");
    }
    position_ = 0;
  }

  bool ItemsLeft() const { return next_ < items_.size(); }

  template <EditKind kind>
  void Data(const FormatElement& e) {
    const std::size_t index = next_++;
    const InItem& item = items_[index];
    if constexpr (kind == EditKind::kText) {
      if (item.kind != InItem::Kind::kText) Mismatch(index, e);
      const std::size_t width = e.width > 0 ? static_cast<std::size_t>(e.width) : item.text.size();
      ReadTextField(Columns(width), width, item.text);
      position_ += width;
    } else {
      ReadNumber(index, item, e);
    }
  }
  void Blanks(int n) { position_ += static_cast<std::size_t>(n); }
  void Literal(std::string_view) {
    throw IoFailure(unit_.Describe(), unit_.records_read(), "Literal text in an input format",
                    "'" + format_.text() + "'");
  }
  void RecordEnd() { NextRecord(); }

 private:
  // An I or F field from the next columns (up to a comma) into item.
  void ReadNumber(std::size_t index, const InItem& item, const FormatElement& e) {
    const std::size_t start = position_;
    std::string_view field = Columns(static_cast<std::size_t>(e.width));
    // A comma ends a numeric field early; the next field starts after it.
    const std::size_t comma = field.find(',');
    if (comma != std::string_view::npos) {
      field = field.substr(0, comma);
      position_ += comma + 1;
    } else {
      position_ += static_cast<std::size_t>(e.width);
    }
    FieldStatus status;
    if (e.kind == EditKind::kInteger) {
      if (item.kind != InItem::Kind::kInteger) Mismatch(index, e);
      status = ReadIntegerField(field, *item.integer);
    } else {
      if (item.kind != InItem::Kind::kDouble) Mismatch(index, e);
      status = ReadRealField(field, e.decimals, *item.real);
    }
    if (status != FieldStatus::kOk) {
      throw IoFailure(unit_.Describe(), unit_.records_read(), FieldFailureReason(status),
                      "'" + std::string(field) + "'")
          .InField({DescriptorText(e), static_cast<long>(start + 1),
                    static_cast<long>(start + static_cast<std::size_t>(e.width))});
    }
  }

  // The record's characters in the next width columns (fewer, or none,
  // where the record is short).
  std::string_view Columns(std::size_t width) const {
    if (position_ >= record_.size()) return {};
    return std::string_view(record_).substr(position_, width);
  }
  [[noreturn]] void Mismatch(std::size_t index, const FormatElement& e) {
    FailMismatch(unit_.Describe(), unit_.records_read(), KindName(items_[index].kind), index, e,
                 format_);
  }

  RecordUnit& unit_;
  const Format& format_;
  std::span<const InItem> items_;
  std::size_t next_ = 0;
  std::string& record_;
  std::size_t position_ = 0;
};

}  // namespace

void WriteRecord(RecordUnit& unit, const Format& format, std::span<const OutItem> items) {
  if (unit.Discards()) return;
  BorrowedBuffer buffer;
  UnitSink sink{unit};
  RecordWriter<UnitSink> writer(format, items, buffer.get(), sink);
  const bool keep_open = WalkFormat(format, writer);
  unit.PutRecord(writer.record(), !keep_open);
}

void WriteRecord(RecordUnit& unit, std::string_view format, std::span<const OutItem> items) {
  if (unit.Discards()) return;
  WriteRecord(unit, CompileFormat(format), items);
}

void ReadRecord(RecordUnit& unit, const Format& format, std::span<const InItem> items) {
  BorrowedBuffer buffer;
  RecordReader reader(unit, format, items, buffer.get());
  reader.NextRecord();
  WalkFormat(format, reader);
}

void ReadRecord(RecordUnit& unit, std::string_view format, std::span<const InItem> items) {
  ReadRecord(unit, CompileFormat(format), items);
}

void WriteInternal(std::span<char> text, const Format& format, std::span<const OutItem> items) {
  BorrowedBuffer buffer;
  InternalSink sink{format, text.size()};
  RecordWriter<InternalSink> writer(format, items, buffer.get(), sink);
  WalkFormat(format, writer);
  const std::string_view record = writer.record();
  const std::size_t n = record.size() < text.size() ? record.size() : text.size();
  std::memcpy(text.data(), record.data(), n);
  std::memset(text.data() + n, ' ', text.size() - n);
}

void WriteInternal(std::span<char> text, std::string_view format, std::span<const OutItem> items) {
  WriteInternal(text, CompileFormat(format), items);
}

void WriteListDirected(RecordUnit& unit, std::span<const OutItem> items) {
  if (unit.Discards()) return;
  BorrowedBuffer buffer;
  RecordText record(buffer.get());
  record.Append(" ");
  bool previous_text = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const OutItem& item = items[i];
    const bool text = item.kind == OutItem::Kind::kText;
    if (i > 0 && !(text && previous_text)) record.Append(" ");
    previous_text = text;
    switch (item.kind) {
      case OutItem::Kind::kText:
        record.Append(item.text);
        break;
      case OutItem::Kind::kInteger:
        EditListInteger(item.integer, record.Extend(kListIntegerWidth));
        break;
      case OutItem::Kind::kDouble:
      case OutItem::Kind::kSingle:
        EditListReal(item.real, record.Extend(kListRealWidth));
        break;
    }
  }
  unit.PutRecord(record.view(), true);
}

}  // namespace kirvo
