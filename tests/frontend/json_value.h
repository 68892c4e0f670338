// A strict reader of one JSON text for the tests of the --json outputs:
// objects, arrays, strings (escapes \" \\ \/ \b \f \n \r \t and \uXXXX
// below U+0080), numbers, true, false, null; nothing may follow the value
// but blanks.  A text that is not JSON throws std::runtime_error with the
// position, so a test that reads an output checks that it parses.
#ifndef KIRVO_TESTS_FRONTEND_JSON_VALUE_H_
#define KIRVO_TESTS_FRONTEND_JSON_VALUE_H_

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kirvo::testing {

// Parses one JSON text into a tree of values by recursive descent. ParseJson puts a JsonReader on
// the text and calls ReadWhole, which reads one value and then demands the end of the text. Value
// chooses the kind by the next character that is not blank, and calls itself for array items and
// object members. The reading functions share one position that only moves forward, and a parse
// failure throws with it. In the result, kind tells which other field holds the content.
struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  // The member named key; throws when there is none.
  const JsonValue& operator[](const std::string& key) const {
    // A value of another kind fails just as an absent key does. The returned reference points into
    // this value, so it must not be used after the value is gone.
    const auto found = members.find(key);
    if (kind != Kind::kObject || found == members.end()) {
      throw std::runtime_error("no member '" + key + "'");
    }
    return found->second;
  }
  bool is_null() const { return kind == Kind::kNull; }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : s_(text) {}

  JsonValue ReadWhole() {
    JsonValue v = Value();
    Blanks();
    if (at_ != s_.size()) Fail("text after the value");
    return v;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON at " + std::to_string(at_) + ": " + what);
  }
  void Blanks() {
    while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
  }
  void Expect(char c) {
    Blanks();
    if (at_ >= s_.size() || s_[at_] != c) Fail(std::string("'") + c + "' expected");
    ++at_;
  }
  bool Word(const char* word) {
    const std::string w(word);
    if (s_.compare(at_, w.size(), w) != 0) return false;
    at_ += w.size();
    return true;
  }
  std::string String() {
    Expect('"');
    std::string out;
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
      // refused as control bytes.
      if (static_cast<unsigned char>(c) < 0x20) Fail("control byte in a string");
      if (c == '\\') {
        if (at_ >= s_.size()) Fail("cut escape");
        const char e = s_[at_++];
        const std::string simple = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
        // The two strings run in parallel: for \n, the letter n is at index 5 of simple, and index
        // 5 of meant is the newline.
        if (const std::size_t k = simple.find(e); k != std::string::npos) {
          c = meant[k];
        } else if (e == 'u' && at_ + 4 <= s_.size()) {
          const long code = std::strtol(s_.substr(at_, 4).c_str(), nullptr, 16);
          at_ += 4;
          if (code >= 0x80) Fail("\\u escape past ASCII");
          c = static_cast<char>(code);
        } else {
          Fail("bad escape");
        }
      }
      out += c;
    }
    if (at_ >= s_.size()) Fail("unterminated string");
    ++at_;
    return out;
  }
  JsonValue Value() {
    Blanks();
    if (at_ >= s_.size()) Fail("value expected");
    JsonValue v;
    const char c = s_[at_];
    if (c == '{') {
      v.kind = JsonValue::Kind::kObject;
      ++at_;
      Blanks();
      // An empty object returns here because the loop below needs at least one key. That also
      // refuses a comma before the closing brace, since String then finds no quote.
      if (at_ < s_.size() && s_[at_] == '}') return ++at_, v;
      do {
        const std::string key = String();
        Expect(':');
        if (!v.members.emplace(key, Value()).second) Fail("key '" + key + "' twice");
        Blanks();
      } while (at_ < s_.size() && s_[at_] == ',' && ++at_);
      Expect('}');
    } else if (c == '[') {
      v.kind = JsonValue::Kind::kArray;
      ++at_;
      Blanks();
      if (at_ < s_.size() && s_[at_] == ']') return ++at_, v;
      do {
        v.items.push_back(Value());
        Blanks();
      } while (at_ < s_.size() && s_[at_] == ',' && ++at_);
      Expect(']');
    } else if (c == '"') {
      v.kind = JsonValue::Kind::kString;
      v.text = String();
    } else if (Word("true") || Word("false")) {
      v.kind = JsonValue::Kind::kBool;
      // Word has already moved past the literal, so the two characters before at_ are "ue" after
      // true and "se" after false.
      v.boolean = s_[at_ - 1] == 'e' && s_[at_ - 2] == 'u';
    } else if (Word("null")) {
      v.kind = JsonValue::Kind::kNull;
    } else {
      const char* start = s_.c_str() + at_;
      char* end = nullptr;
      v.number = std::strtod(start, &end);
      // strtod alone would also take nan, +1 and .5; the test of the first character refuses them.
      if (end == start || (c != '-' && !std::isdigit(static_cast<unsigned char>(c)))) {
        Fail("value expected");
      }
      v.kind = JsonValue::Kind::kNumber;
      at_ += static_cast<std::size_t>(end - start);
    }
    return v;
  }

  // A reference, not a copy: the text must outlive the reader.
  const std::string& s_;
  std::size_t at_ = 0;
};

inline JsonValue ParseJson(const std::string& text) { return JsonReader(text).ReadWhole(); }

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_FRONTEND_JSON_VALUE_H_
