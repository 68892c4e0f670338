// Whole-file reads and writes for the plot front end.
//
// The plot command reads the result files and the case file whole
// (recordio/whole_file.h) and walks their lines as the records of a
// MemoryUnit (recordio/unit.h); it writes its page and charts in place,
// each file held locked while it is written.  Files are opened through
// recordio/file_open.h (never blocking; a file read must be a regular file,
// a file written never a FIFO or a socket).  Failures to open, read or
// write are IoFailure with the file named as "file 'NAME'".
#ifndef KIRVO_TEXTIO_TEXT_FILE_H_
#define KIRVO_TEXTIO_TEXT_FILE_H_

#include <span>
#include <string>
#include <string_view>

#include "recordio/file_open.h"
#include "recordio/io_failure.h"  // FileLabel
#include "recordio/whole_file.h"  // ReadWholeFile, kWriteLockSeconds

namespace kirvo {

// True when file_name can be opened for reading.
bool FileExists(const std::string& file_name);

// Replaces file_name's content with text, holding the file locked while it
// writes; IoFailure when it cannot be written, when it is one of the files
// the command has read (inputs), or when another command keeps it locked
// for more than kWriteLockSeconds.
void WriteWholeFile(const std::string& file_name, std::string_view text,
                    std::span<const FileIdentity> inputs = {});

}  // namespace kirvo

#endif  // KIRVO_TEXTIO_TEXT_FILE_H_
