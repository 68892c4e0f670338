// The floor of the whole-run comparison: the same bytes written to the same
// files with nothing else to do.  Reads the given files into memory (not
// timed), then, into the folder given first, writes each of them again in
// 1 MiB writes, every file opened with O_TRUNC (its old content emptied
// first, as a run over last run's outputs does) and closed; prints the
// seconds from the first open to the last close.
//
// Usage: raw_write_baseline OUT_FOLDER FILE...
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: raw_write_baseline OUT_FOLDER FILE...\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<std::string> names, texts;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) return 1;
    std::string path = argv[i];
    names.push_back(folder + "/" + path.substr(path.find_last_of('/') + 1));
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  constexpr std::size_t kChunk = 1 << 20;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t f = 0; f < names.size(); ++f) {
    const int fd = ::open(names[f].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return 1;
    const std::string& text = texts[f];
    for (std::size_t done = 0; done < text.size();) {
      const std::size_t size = text.size() - done < kChunk ? text.size() - done : kChunk;
      const ssize_t n = ::write(fd, text.data() + done, size);
      if (n <= 0) return 1;
      done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.6f\n", seconds);
  return 0;
}
