// One fuzz case of the case file's reader and writer: the bytes are a case
// file.  Where the reader accepts it, the writer's text must read back to a
// description that the writer writes to the same text: nothing the reader
// takes may be lost, changed or made unreadable by the writer.  Only the
// reader's own ends may come out of a refused text: IoFailure or
// StudyStopped.  Shared by the fuzz target and its regression tests.
#ifndef KIRVO_FUZZ_CASE_FUZZ_CASE_H_
#define KIRVO_FUZZ_CASE_FUZZ_CASE_H_

#include <string>
#include <string_view>

#include "casedata/case_reader.h"
#include "casedata/case_writer.h"
#include "recordio/io_failure.h"
#include "units/study_units.h"

namespace kirvo::fuzz {

// Returns "refused", "unreadable", "round trip" or, for a fault of the
// writer, "lost: " and what went wrong.
inline std::string CaseFuzzCase(std::string_view bytes) {
  CaseDescription read;
  try {
    read = ReadCaseFromText(std::string(bytes), "case file 'FUZZ.EST'");
  } catch (const IoFailure&) {
    return "unreadable";
  } catch (const StudyStopped&) {
    return "refused";
  }
  const std::string written = WriteCaseText(read);
  try {
    const std::string again = WriteCaseText(ReadCaseFromText(written, "case file 'FUZZ.EST'"));
    if (again != written) return "lost: the text written twice differs";
  } catch (const IoFailure& failure) {
    return "lost: the written text does not read: " + failure.Diagnostic();
  } catch (const StudyStopped& stopped) {
    return "lost: the written text is refused: " + stopped.reason;
  }
  return "round trip";
}

}  // namespace kirvo::fuzz

#endif  // KIRVO_FUZZ_CASE_FUZZ_CASE_H_
