// The limit of the whole-run benchmark: the same output bytes written by a
// plain buffered writer.  Reads the given files into memory (not timed),
// then writes each of them again, record by record (one fwrite per line,
// CR LF included) through a buffered FILE*, into the folder `plain/`, and
// prints the seconds taken by the writes and the closes.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> names, texts;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    names.push_back(std::filesystem::path(argv[i]).filename().string());
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::create_directories("plain");
  const auto start = std::chrono::steady_clock::now();
  unsigned long long bytes = 0;
  for (std::size_t f = 0; f < names.size(); ++f) {
    std::FILE* out = std::fopen(("plain/" + names[f]).c_str(), "wb");
    if (out == nullptr) return 1;
    const std::string& text = texts[f];
    std::size_t begin = 0;
    while (begin < text.size()) {
      std::size_t end = text.find('\n', begin);
      end = end == std::string::npos ? text.size() : end + 1;
      std::fwrite(text.data() + begin, 1, end - begin, out);
      begin = end;
    }
    bytes += text.size();
    if (std::fclose(out) != 0) return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f %llu\n", seconds, bytes);
  return 0;
}
