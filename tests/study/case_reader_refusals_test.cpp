// The case description's reader refuses what a run of the study refuses
// while reading the case, with the same words, at the same record, and
// leaves the same console text; what it accepts, the run reads to the end
// of the event section.  Each case is one edit of the one-machine example.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "casedata/case_reader.h"
#include "recordio/io_failure.h"
#include "study/run_study.h"
#include "testing/memory_study.h"

namespace kirvo {
namespace {

std::string Example() {
  std::ifstream in(std::filesystem::path(KIRVO_SOURCE_DIR) / "examples" / "UNAMAQ.EST",
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The example with line `line` (1-based) replaced.
std::string WithLine(int line, const std::string& replacement) {
  std::string text = Example();
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  const std::size_t end = text.find('\n', start);
  text.replace(start, end - start, replacement);
  return text;
}

// The fault and its extinction at the internal node of the machine GEN.
std::string MachineNodeFault() {
  std::string text = WithLine(16, "  0.0500  0.0010      50       1F3             GEN");
  const std::string extinction = "1EF             MAQUINA";
  return text.replace(text.find(extinction), extinction.size(), "1EF             GEN");
}

// How reading or running ended: the console's text and the exception.
struct Ending {
  std::string console;
  std::string how;
};

template <typename Body>
Ending EndingOf(const std::string& text, Body body) {
  testing::MemoryUnits units("case file 'X.EST'", text);
  Ending e;
  try {
    body(units.units);
    e.how = "accepted";
  } catch (const StudyStopped& stopped) {
    e.how = (stopped.kind == StudyStopped::Kind::kRefused ? "refused: " : "aborted: ") +
            stopped.reason;
  } catch (const IoFailure& failure) {
    e.how = failure.Diagnostic();
  }
  e.console = units.console.output();
  return e;
}

TEST(CaseReader, RefusesWhatTheRunRefusesWithTheSameWordsAndConsole) {
  const std::string cases[] = {
      WithLine(4, "       2       1       0      20   50.00"),              // NG past 19
      WithLine(4, "       0       1       0       2   50.00"),              // no bus
      WithLine(4, "       2       1       0       2     NaN"),              // F not finite
      WithLine(6, "MAQUINA     0.00 15.6643    0.90 0.12380    0.00    0.00"),  // V = 0
      WithLine(9, "MAQUINA INFINITA  0.0000  0.0000  0.0000  0.0000"),      // Z = 0
      WithLine(9, "MAQUINA OTRA      0.0000  0.3000  0.0000  0.0000"),      // unknown bus
      WithLine(12, "GEN     MAQUINA     0.00    5.00    0.00"),             // Xd' = 0
      WithLine(12, "GEN     MAQUINA     0.20   -5.00    0.00"),             // H < 0
      WithLine(12, "GEN     MAQUINA     0.20 1.E-320    0.00"),             // degenerate M
      WithLine(13, "RED     NINGUNA     0.0599999.99    0.00"),             // unknown bus
      WithLine(15, "  0.0000  0.0000      50       1CN"),                   // PASO = 0
      WithLine(16, "  0.0500  0.0010      50       1F3             OTRO"),  // not a node
      WithLine(16, "  0.0500  0.0010      50       1FALLA"),                // unknown word
      MachineNodeFault(),                                                 // accepted
      WithLine(18, "9999.000                        FS"),                   // AXIT past 32767
      WithLine(18, "  1.5000                        XX"),                   // unknown word
      WithLine(18, "  1.5000  0.0010      50       1CN"),                   // no closing word
      WithLine(6, "MAQUINA     1.00 15.6643    0.9X 0.12380    0.00    0.00"),  // unreadable
      Example().substr(0, Example().find(" TINICIO")),                    // ends early
  };
  for (const std::string& text : cases) {
    const Ending read = EndingOf(text, [](const StudyUnits& u) { ReadCaseDescription(u); });
    // The run, stopped where the reading ends: a refusal of the prefault
    // network or of a later stage is not the reader's.
    const Ending run = EndingOf(text, [](const StudyUnits& u) {
      Study study(FileNames{});
      RunStudy(study, u);
    });
    EXPECT_EQ(read.how, run.how) << text;
    if (text == MachineNodeFault()) {
      EXPECT_EQ(run.how, "accepted");
    } else {
      EXPECT_NE(run.how, "accepted") << text;
      EXPECT_EQ(read.console, run.console) << text;
    }
  }
}

}  // namespace
}  // namespace kirvo
