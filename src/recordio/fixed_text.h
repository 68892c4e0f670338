// Fixed-length texts, the way the case file and the report hold them.
//
// A FixedText<N> always holds exactly N bytes, padded on the right with
// blanks.  Bus, generator, node and link-end names are FixedText<8>, event
// words FixedText<15>, file names FixedText<34> or <36>, run-time formats
// FixedText<50>.  Two texts are equal when they are equal after the shorter
// one is padded with blanks (TextEquals); case and leading blanks count.
#ifndef KIRVO_RECORDIO_FIXED_TEXT_H_
#define KIRVO_RECORDIO_FIXED_TEXT_H_

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace kirvo {

// Blank-padded comparison of two texts of any lengths.
inline bool TextEquals(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  if (a.substr(0, b.size()) != b) return false;
  for (std::size_t i = b.size(); i < a.size(); ++i) {
    if (a[i] != ' ') return false;
  }
  return true;
}

// Length of a text without its trailing blanks.
inline std::size_t TrimmedLength(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

template <std::size_t N>
struct FixedText {
  std::array<char, N> chars;

  FixedText() { chars.fill(' '); }
  FixedText(std::string_view s) { Assign(s); }  // NOLINT: implicit on purpose

  // Takes the first N bytes of s, padding with blanks when s is shorter.
  void Assign(std::string_view s) {
    std::size_t n = s.size() < N ? s.size() : N;
    for (std::size_t i = 0; i < n; ++i) chars[i] = s[i];
    for (std::size_t i = n; i < N; ++i) chars[i] = ' ';
  }
  std::string_view view() const { return {chars.data(), N}; }
  std::span<char> span() { return {chars.data(), N}; }
  std::string_view trimmed() const { return view().substr(0, TrimmedLength(view())); }
  static constexpr std::size_t size() { return N; }

  friend bool operator==(const FixedText& a, std::string_view b) { return TextEquals(a.view(), b); }
  template <std::size_t M>
  friend bool operator==(const FixedText& a, const FixedText<M>& b) {
    return TextEquals(a.view(), b.view());
  }
};

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_FIXED_TEXT_H_
