/*
 * Turns a screening's words and file fingerprints into a line-based text, reads that text back,
 * and compares the fingerprints with the files as they are now. Writing escapes each word and path
 * so that it stays on one line, and reading undoes this while checking the form of every line.
 * Reading does not touch the listed files; CheckScreenedFiles does that as a separate step, with
 * the same FileAsItIs that makes a fingerprint.
 */
#include "frontend/screening_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "cli/command_line.h"
#include "recordio/io_failure.h"
#include "recordio/printable_text.h"
#include "recordio/whole_file.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

constexpr std::string_view kHeading = "kirvo screen 1";

// Line feeds must not survive here, since the reader splits on them before it unescapes.
// Backslashes are doubled so that a literal backslash followed by n comes back as those two
// characters and not as a line feed.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// False for a backslash that is neither "\\" nor "\n".
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A lone backslash at the end has no partner; this test also keeps the read of the next
    // character inside the text.
    if (i + 1 == text.size()) return false;
    const char next = text[++i];
    if (next == '\\') {
      out += '\\';
    } else if (next == 'n') {
      out += '\n';
    } else {
      return false;
    }
  }
  return true;
}

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  // The unsigned char matters: a signed one would sign-extend bytes from 0x80 up and change the
  // high bits of the digest. The product wraps modulo 2^64, as unsigned arithmetic defines.
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

// A whole number of the given base that fills the word, else false.
bool WholeWord(std::string_view word, int base, std::uint64_t& value) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits. Signs are refused here because
  // strtoull accepts them, and would wrap a negative number into a large positive one.
  if (word.empty() || word.size() > 20 || word[0] == '-' || word[0] == '+') return false;
  const std::string text(word);
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old error would
  // otherwise look like a failure.
  errno = 0;
  value = std::strtoull(text.c_str(), &end, base);
  return errno == 0 && end == text.c_str() + text.size();
}

}  // namespace

ScreenedFile FileAsItIs(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  return {path, bytes.size(), Fnv1a(bytes)};
}

std::string ScreeningCommandText(const ScreeningCommand& command) {
  std::string text = std::string(kHeading) + "\n";
  for (const std::string& word : command.words) text += "arg " + Escaped(word) + "\n";
  for (const ScreenedFile& f : command.files) {
    // At most 20 digits, a space, 16 hex digits, a space and the terminator: 39 characters.
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%llu %016llx ",
                  static_cast<unsigned long long>(f.size),
                  static_cast<unsigned long long>(f.digest));
    text += "file " + std::string(numbers) + Escaped(f.path) + "\n";
  }
  return text;
}

ScreeningCommand ReadScreeningCommand(const std::string& text, const std::string& file_name) {
  ScreeningCommand command;
  long number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(at, end - at);
    // Steps past the line feed. A last line without one leaves at beyond the size, which ends the
    // loop, and a final line feed does not produce an extra empty line.
    at = end + 1;
    ++number;
    auto bad = [&](const char* reason) {
      return IoFailure::AtLine(FileLabel(file_name), number, reason,
                               PrintableText(std::string(line.substr(0, 80))));
    };
    if (number == 1) {
      if (line != kHeading) throw bad("no es el registro de un cribado de kirvo screen");
      continue;
    }
    std::string value;
    if (line.starts_with("arg ")) {
      if (!Unescape(line.substr(4), value)) throw bad("una palabra mal escrita");
      command.words.push_back(value);
    } else if (line.starts_with("file ")) {
      const std::string_view rest = line.substr(5);
      const std::size_t first = rest.find(' ');
      const std::size_t second =
          first == std::string_view::npos ? first : rest.find(' ', first + 1);
      ScreenedFile f;
      // Only the first two spaces separate fields, so a path may hold spaces. In "12
      // 00000000000000ff a b.csv" first is 2 and second is 19, which leaves 16 digest digits and
      // the path "a b.csv". The test of second comes first because the later positions depend on
      // it.
      if (second == std::string_view::npos || !WholeWord(rest.substr(0, first), 10, f.size) ||
          second - first - 1 != 16 || !WholeWord(rest.substr(first + 1, 16), 16, f.digest) ||
          !Unescape(rest.substr(second + 1), f.path) || f.path.empty()) {
        throw bad("un archivo mal escrito (file TAMANO RESUMEN RUTA)");
      }
      command.files.push_back(std::move(f));
    } else {
      throw bad("una linea que no es arg ni file");
    }
  }
  if (number == 0) {
    throw IoFailure::AtLine(FileLabel(file_name), 1, "el archivo esta vacio");
  }
  if (command.words.empty()) {
    throw IoFailure::AtLine(FileLabel(file_name), number, "no nombra la red cribada");
  }
  return command;
}

void CheckScreenedFiles(const ScreeningCommand& command, const std::string& file_name) {
  for (const ScreenedFile& f : command.files) {
    // With an error code the query does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(f.path, ignored)) {
      throw UsageError("falta " + PrintableText(f.path) + ", que leyo el cribado (" + file_name +
                       "): criba la red de nuevo");
    }
    const ScreenedFile now = FileAsItIs(f.path);
    if (now.size != f.size || now.digest != f.digest) {
      throw UsageError(PrintableText(f.path) + " cambio desde el cribado (" + file_name +
                       "): criba la red de nuevo");
    }
  }
}

}  // namespace kirvo
