// Parsing of format texts, and the cache of parsed formats by text.
#include "recordio/format.h"

#include <cctype>
#include <functional>
#include <string>
#include <unordered_map>

#include "recordio/io_failure.h"
#include "recordio/record_format.h"

namespace kirvo {

char EditLetter(EditKind kind) {
  switch (kind) {
    case EditKind::kInteger: return 'I';
    case EditKind::kReal: return 'F';
    case EditKind::kText: return 'A';
    case EditKind::kBlanks: return 'X';
    case EditKind::kLiteral: return '\'';
    case EditKind::kRecordEnd: return '/';
    case EditKind::kKeepOpen: return '$';
    case EditKind::kGroupBegin: return '(';
    case EditKind::kGroupEnd: return ')';
  }
  return '?';
}

namespace {

// Counts, widths and decimals above this are refused: no record of the
// system comes near, and it bounds the editing buffers.
constexpr long kMaxNumber = 255;
constexpr long kMaxRepeat = 32767;
// Columns that one pass through a format may write or read.  Nested repeats
// multiply (9(8(85X)) is 6120 columns); the system's widest record has a
// few hundred, and the bound keeps a hostile format text from building a
// record of gigabytes or walking for minutes.
constexpr double kMaxPassColumns = 1 << 20;
// Elements that one pass through a format may visit, each repeat of a group
// and of its end counted.  Groups that take no columns, as in
// (4(6663(4(6663()))())), escape the column bound but not this one.
constexpr double kMaxPassSteps = 1 << 20;

// The steps that one pass of a (non-group) element takes.
double PassSteps(const FormatElement& e) {
  switch (e.kind) {
    case EditKind::kInteger:
    case EditKind::kReal:
    case EditKind::kText:
    case EditKind::kRecordEnd:
      return e.repeat;
    default:
      return 1.0;
  }
}

// The columns that one pass of a (non-group) element takes.
double PassColumns(const FormatElement& e) {
  switch (e.kind) {
    case EditKind::kInteger:
    case EditKind::kReal:
    case EditKind::kText:
      return static_cast<double>(e.repeat) * (e.width > 0 ? e.width : 1);
    case EditKind::kBlanks:
      return e.width;
    case EditKind::kLiteral:
      return static_cast<double>(e.literal.size());
    case EditKind::kRecordEnd:
      return e.repeat;
    default:
      return 0.0;
  }
}

bool IsData(EditKind kind) {
  return kind == EditKind::kInteger || kind == EditKind::kReal || kind == EditKind::kText;
}

// Whether the body of the group opened at out[begin] (its end not yet in
// out) is fixed text and then one data descriptor; if so, marks the group
// begin and gathers the text.
void MarkFieldRun(std::vector<FormatElement>& out, std::size_t begin) {
  if (out.size() < begin + 2 || !IsData(out.back().kind)) return;
  std::string lead;
  for (std::size_t i = begin + 1; i + 1 < out.size(); ++i) {
    const FormatElement& e = out[i];
    if (e.kind == EditKind::kBlanks) {
      lead.append(static_cast<std::size_t>(e.width), ' ');
    } else if (e.kind == EditKind::kLiteral) {
      lead += e.literal;
    } else {
      return;
    }
  }
  out[begin].field_run = true;
  out[begin].run_lead = std::move(lead);
}

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  void Parse(std::vector<FormatElement>& out, std::string& text, std::size_t& reversion) {
    SkipBlanks();
    if (p_ >= s_.size() || s_[p_] != '(') Fail("Format does not begin with '('", p_);
    const std::size_t start = p_++;
    struct Open {
      std::size_t index;
      std::size_t data_before;
    };
    Open open[kMaxGroupDepth];
    double columns[kMaxGroupDepth + 1] = {};  // one pass of each open list
    double steps[kMaxGroupDepth + 1] = {};
    int depth = 0;
    std::size_t data_count = 0;
    bool after_comma = false;  // a comma must be followed by an element
    bool at_list_start = true;
    for (;;) {
      SkipBlanks();
      if (p_ >= s_.size()) Fail("Missing ')' in format", start);
      const char c = s_[p_];
      if (c == ',') {
        if (after_comma || at_list_start) Fail("Misplaced comma in format", p_);
        after_comma = true;
        ++p_;
        continue;
      }
      if (c == ')') {
        if (after_comma) Fail("Misplaced comma in format", p_ - 1);
        ++p_;
        if (depth == 0) {
          text.assign(s_.substr(start, p_ - start));
          return;
        }
        const Open o = open[--depth];
        const int repeat = out[o.index].repeat;
        columns[depth] += columns[depth + 1] * (repeat == kUnlimited ? 1 : repeat);
        if (columns[depth] > kMaxPassColumns) FailTooWide(start);
        steps[depth] += (steps[depth + 1] + 1.0) * (repeat == kUnlimited ? 1 : repeat) + 1.0;
        if (steps[depth] > kMaxPassSteps) FailTooLong(start);
        FormatElement end{.kind = EditKind::kGroupEnd};
        end.partner = static_cast<int>(o.index);
        end.group_has_data = data_count > o.data_before;
        out[o.index].partner = static_cast<int>(out.size());
        out[o.index].group_has_data = end.group_has_data;
        MarkFieldRun(out, o.index);
        out.push_back(std::move(end));
        if (depth == 0) reversion = o.index;
        at_list_start = false;
        continue;
      }
      after_comma = false;
      at_list_start = false;
      FormatElement e = Element();
      if (IsData(e.kind)) ++data_count;
      if (e.kind == EditKind::kGroupBegin) {
        if (depth == kMaxGroupDepth) Fail("Groups nested too deeply in format", p_ - 1);
        open[depth++] = Open{out.size(), data_count};
        columns[depth] = 0.0;
        steps[depth] = 0.0;
        at_list_start = true;
      } else {
        columns[depth] += PassColumns(e);
        if (columns[depth] > kMaxPassColumns) FailTooWide(start);
        steps[depth] += PassSteps(e);
        if (steps[depth] > kMaxPassSteps) FailTooLong(start);
      }
      out.push_back(std::move(e));
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& what, std::size_t position) const {
    throw IoFailure("format", 0, what + " at column " + std::to_string(position + 1),
                    "'" + std::string(s_) + "'");
  }

  [[noreturn]] void FailTooWide(std::size_t position) const {
    Fail("Format takes more than " + std::to_string(static_cast<long>(kMaxPassColumns)) +
             " columns in one pass",
         position);
  }

  [[noreturn]] void FailTooLong(std::size_t position) const {
    Fail("Format repeats more than " + std::to_string(static_cast<long>(kMaxPassSteps)) +
             " elements in one pass",
         position);
  }

  void SkipBlanks() {
    while (p_ < s_.size() && s_[p_] == ' ') ++p_;
  }

  // An unsigned number, blanks between its digits allowed; -1 when no
  // digit stands here.
  long Number(long limit) {
    SkipBlanks();
    const std::size_t at = p_;
    long n = -1;
    while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) {
      n = (n < 0 ? 0 : n) * 10 + (s_[p_] - '0');
      if (n > limit) Fail("Number too large in format", at);
      ++p_;
      SkipBlanks();
    }
    return n;
  }

  long Width(const char* descriptor) {
    const std::size_t at = p_;
    const long w = Number(kMaxNumber);
    if (w < 0) Fail(std::string("Missing width after ") + descriptor + " in format", at);
    if (w == 0) Fail(std::string("Zero width in ") + descriptor + " descriptor in format", at);
    return w;
  }

  FormatElement Element() {
    const std::size_t at = p_;
    const char c = s_[p_];
    if (c == '\'') return Literal();
    if (c == '/') {
      ++p_;
      return FormatElement{.kind = EditKind::kRecordEnd};
    }
    if (c == '$') {
      ++p_;
      return FormatElement{.kind = EditKind::kKeepOpen};
    }
    if (c == '*') {
      ++p_;
      SkipBlanks();
      if (p_ >= s_.size() || s_[p_] != '(') Fail("Expected '(' after '*' in format", at);
      ++p_;
      return FormatElement{.kind = EditKind::kGroupBegin, .repeat = kUnlimited};
    }
    const long count = Number(kMaxRepeat);
    if (count == 0) Fail("Zero repeat count in format", at);
    if (p_ >= s_.size()) Fail("Missing ')' in format", at);
    const int repeat = count < 0 ? 1 : static_cast<int>(count);
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[p_])));
    const std::size_t letter_at = p_;
    ++p_;
    switch (letter) {
      case '(':
        return FormatElement{.kind = EditKind::kGroupBegin, .repeat = repeat};
      case '/':
        return FormatElement{.kind = EditKind::kRecordEnd, .repeat = repeat};
      case 'I':
        return FormatElement{.kind = EditKind::kInteger, .repeat = repeat,
                             .width = static_cast<int>(Width("I"))};
      case 'F': {
        const long w = Width("F");
        SkipBlanks();
        if (p_ >= s_.size() || s_[p_] != '.') Fail("Missing '.' in F descriptor in format", p_);
        ++p_;
        const long d = Number(kMaxNumber);
        if (d < 0) Fail("Missing decimals in F descriptor in format", p_);
        return FormatElement{.kind = EditKind::kReal, .repeat = repeat,
                             .width = static_cast<int>(w), .decimals = static_cast<int>(d)};
      }
      case 'A': {
        SkipBlanks();
        const bool has_width =
            p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]));
        const int w = has_width ? static_cast<int>(Width("A")) : 0;
        return FormatElement{.kind = EditKind::kText, .repeat = repeat, .width = w};
      }
      case 'X':
        if (count < 0) Fail("Missing count before X in format", letter_at);
        if (count > kMaxNumber) Fail("Number too large in format", at);
        return FormatElement{.kind = EditKind::kBlanks, .width = repeat};
      case 'H': {
        if (count < 0) Fail("Missing count before H in format", letter_at);
        if (s_.size() - p_ < static_cast<std::size_t>(count)) {
          Fail("Hollerith text runs past the end of the format", letter_at);
        }
        FormatElement e{.kind = EditKind::kLiteral};
        e.literal.assign(s_.substr(p_, static_cast<std::size_t>(count)));
        p_ += static_cast<std::size_t>(count);
        return e;
      }
      default:
        if (count >= 0 && (letter == '\'' || letter == '$')) {
          Fail("Repeat count before a literal or '$' in format", at);
        }
        Fail(std::string("Unknown edit descriptor '") + s_[letter_at] + "' in format", letter_at);
    }
  }

  // 'text': every character up to the next apostrophe.  Literals hold no
  // apostrophe, so "'A''B'" is two literals, "A" and "B".
  FormatElement Literal() {
    const std::size_t at = p_++;
    const std::size_t close = s_.find('\'', p_);
    if (close == std::string_view::npos) Fail("Unterminated literal in format", at);
    FormatElement e{.kind = EditKind::kLiteral};
    e.literal.assign(s_.substr(p_, close - p_));
    p_ = close + 1;
    return e;
  }

  std::string_view s_;
  std::size_t p_ = 0;
};

}  // namespace

Format::Format(std::string_view text) {
  Parser(text).Parse(elements_, text_, reversion_index_);
  for (std::size_t i = reversion_index_; i < elements_.size(); ++i) {
    if (IsData(elements_[i].kind)) reversion_has_data_ = true;
  }
}

namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

// Each thread keeps its own cache, holding each text's parse for the life of
// the thread: elements of an unordered_map never move, so the references
// handed out stay valid, and studies running on two threads at once never
// touch the same map (a shared one would need a lock on every write).
const Format& CompileFormat(std::string_view text) {
  thread_local std::unordered_map<std::string, Format, TextHash, std::equal_to<>> cache;
  auto found = cache.find(text);
  if (found != cache.end()) return found->second;
  Format parsed(text);  // throws before anything is stored
  return cache.emplace(std::string(text), std::move(parsed)).first->second;
}

}  // namespace kirvo
