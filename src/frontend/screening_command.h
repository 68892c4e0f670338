// NAME_screen_command.txt: what kirvo screen NETWORK was given, written
// beside NAME_screen.csv so that kirvo plot NAME --contingency N can make
// the screening's network, contingencies and times again and draw any of
// its rows (frontend/network_curves.h).  Text, one item a line:
//
//   kirvo screen 1                      the kind and its version
//   arg WORD                            each word after "screen", in order
//   file SIZE DIGEST PATH               each file the screening read: its
//                                       size in bytes and the 64-bit FNV-1a
//                                       digest of its bytes, 16 hex digits
//
// A backslash in WORD or PATH is written "\\" and a line feed "\n".  The
// paths are as given, from the folder of the screening's outputs, which
// plot enters.  Reading refuses (IoFailure naming the file, the line and
// the value) a file that is not of this kind, and (UsageError) a file read
// by the screening that is gone or whose size or digest is no longer the
// same: the screening is not of what it would now read.
#ifndef KIRVO_FRONTEND_SCREENING_COMMAND_H_
#define KIRVO_FRONTEND_SCREENING_COMMAND_H_

#include <cstdint>
#include <string>
#include <vector>

namespace kirvo {

// The name of the record beside NAME_screen.csv.
inline std::string ScreeningCommandFileOf(const std::string& name) {
  return name + "_screen_command.txt";
}

struct ScreenedFile {
  std::string path;
  std::uint64_t size = 0;
  std::uint64_t digest = 0;
};

struct ScreeningCommand {
  std::vector<std::string> words;  // after "screen", the network file first
  std::vector<ScreenedFile> files;
};

// The size and digest of a file as it is now (IoFailure when it cannot be read).
ScreenedFile FileAsItIs(const std::string& path);

std::string ScreeningCommandText(const ScreeningCommand& command);

// text read from file_name; the checks above on its form.
ScreeningCommand ReadScreeningCommand(const std::string& text, const std::string& file_name);

// UsageError naming the first file of command that changed since.
void CheckScreenedFiles(const ScreeningCommand& command, const std::string& file_name);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_SCREENING_COMMAND_H_
