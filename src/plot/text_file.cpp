/*
 * Reads and writes files whole, in binary mode so that line ends pass unchanged, and turns a
 * failed open, read or write into an IoFailure that carries the system's error text.
 */
#include "plot/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "recordio/io_failure.h"

namespace kirvo {

std::string FileLabel(const std::string& file_name) { return "file '" + file_name + "'"; }

bool FileExists(const std::string& file_name) {
  std::FILE* f = std::fopen(file_name.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

std::string ReadWholeFile(const std::string& file_name) {
  std::FILE* f = std::fopen(file_name.c_str(), "rb");
  if (f == nullptr) {
    throw IoFailure::AtLine(FileLabel(file_name), 0, "Cannot open file", std::strerror(errno));
  }
  std::string text;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  bool failed = std::ferror(f) != 0;
  // errno is saved before fclose, which may overwrite it.
  int error = errno;
  std::fclose(f);
  if (failed) {
    throw IoFailure::AtLine(FileLabel(file_name), 0, "Cannot read file", std::strerror(error));
  }
  return text;
}

void WriteWholeFile(const std::string& file_name, std::string_view text) {
  std::FILE* f = std::fopen(file_name.c_str(), "wb");
  if (f == nullptr) {
    throw IoFailure::AtLine(FileLabel(file_name), 0, "Cannot write file", std::strerror(errno));
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  int error = errno;
  // Buffered bytes may fail to reach the file only at fclose, so its result counts too; an earlier
  // fwrite failure keeps its own errno. The old content is already gone by then, since "wb"
  // empties the file on opening.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    throw IoFailure::AtLine(FileLabel(file_name), 0, "Cannot write file", std::strerror(error));
  }
}

}  // namespace kirvo
