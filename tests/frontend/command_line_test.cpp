// The front ends read their command lines with one reader: the same forms
// of an option, the same usage errors in Spanish, status 3.
#include <gtest/gtest.h>

#include <string>

#include "program_run.h"

namespace kirvo::testing {
namespace {

// Runs the built program on whole command lines and compares exit status and both output streams.
// One test gives the same cct options in the spaced and the joined form and expects identical
// reports. The other walks a table of malformed command lines, each paired with its exact message.
// Every run works inside a ScratchFolder, so the files a test copies in decide which cases exist
// for it.
TEST(FrontEndCommandLines, OptionsTakeTheirValueEitherWay) {
  ScratchFolder folder;
  CopyExample(folder, "UNAMAQ");
  ProgramResult spaced = RunKirvo(folder, nullptr, "cct UNAMAQ --threshold 120 --tolerance 0.01");
  ProgramResult joined = RunKirvo(folder, nullptr, "cct UNAMAQ --threshold=120 --tolerance=0.01");
  ASSERT_EQ(spaced.status, 0) << spaced.err;
  // This is a non-fatal check, unlike the one on the spaced run, whose output is the reference for
  // the next comparison: a failing joined run still gets its output compared.
  EXPECT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(joined.out, spaced.out);
  // Equal outputs alone would also pass if both forms dropped their values. Finding 120.0 and
  // 0.0100 in the report shows that they were read, and the equality above extends this to the
  // spaced form.
  EXPECT_NE(joined.out.find("menor que 120.0 grados; tolerancia 0.0100 s"), std::string::npos)
      << joined.out;
}

TEST(FrontEndCommandLines, UsageErrorsAreStatusThreeAndNameWhatIsWrong) {
  struct Case {
    // Holds the whole command line as one string, so quotes inside it keep an empty operand ('')
    // or a trailing blank ('casos/ ') as part of a word.
    const char* args;
    // Stored without its newline. Being a std::string, it lets the comparison below append one
    // with +, which two C string literals would not allow.
    std::string first_line;
  };
  // Every command shows its usage errors in one line, with where its help is.
  const Case cases[] = {
      // A first word that is no command, followed by a second operand or a
      // few edits from a command with no case file of its name.
      {"A B", "kirvo: orden desconocida 'A' (vea kirvo --help)"},
      {"scren CASE39", "kirvo: orden desconocida 'scren' (quiso decir 'screen'?) (vea kirvo --help)"},
      {"scren", "kirvo: orden desconocida 'scren' (quiso decir 'screen'?) (vea kirvo --help)"},
      {"PLTO TRES", "kirvo: orden desconocida 'PLTO' (quiso decir 'plot'?) (vea kirvo --help)"},
      {"exprt --threshold 90 TRES",
       "kirvo: orden desconocida 'exprt' (quiso decir 'export'?) (vea kirvo --help)"},
      {"hepl", "kirvo: orden desconocida 'hepl' (quiso decir 'help'?) (vea kirvo --help)"},
      {"TRES --threshold 90 B", "kirvo: orden desconocida 'TRES' (vea kirvo --help)"},
      {"--bogus", "kirvo: opcion desconocida '--bogus' (vea kirvo --help)"},
      {"cct", "kirvo cct: falta el nombre del caso (vea kirvo cct --help)"},
      {"cct UNAMAQ --tolerance", "kirvo cct: falta el valor de --tolerance (vea kirvo cct --help)"},
      {"cct UNAMAQ --threshold=0",
       "kirvo cct: --threshold necesita un numero positivo de grados, no '0' (vea kirvo cct --help)"},
      {"cct UNAMAQ --limit 3", "kirvo cct: opcion desconocida '--limit' (vea kirvo cct --help)"},
      {"plot TRES --reference", "kirvo plot: falta el valor de --reference (vea kirvo plot --help)"},
      {"TRES --threshold=-5",
       "kirvo: --threshold necesita un numero positivo de grados, no '-5' (vea kirvo --help)"},
      {"TRES --strict=1", "kirvo: --strict no lleva valor (vea kirvo --help)"},
      {"TRES --jsn", "kirvo: opcion desconocida '--jsn' (vea kirvo --help)"},
      {"''", "kirvo: falta el nombre del caso (vea kirvo --help)"},
      {"casos/", "kirvo: falta el nombre del caso en 'casos/' (vea kirvo --help)"},
      {"plot casos/", "kirvo plot: falta el nombre del caso en 'casos/' (vea kirvo plot --help)"},
      {"export 'casos/ '",
       "kirvo export: falta el nombre del caso en 'casos/ ' (vea kirvo export --help)"},
      {"modes casos/", "kirvo modes: falta el nombre del caso en 'casos/' (vea kirvo modes --help)"},
      {"screen UNAMAQ --jobs 0",
       "kirvo screen: --jobs necesita un entero de al menos 1, no '0' (vea kirvo screen --help)"},
      {"import", "kirvo import: falta el archivo del caso MATPOWER (vea kirvo import --help)"},
      // A bad number reads alike in every command.
      {"import a.m --machines m.csv --step 0",
       "kirvo import: --step necesita un paso positivo en segundos, no '0' (vea kirvo import --help)"},
      {"import a.m --machines m.csv --fault 2.5",
       "kirvo import: --fault necesita un numero de barra MATPOWER, no '2.5' (vea kirvo import --help)"},
      {"modes UNAMAQ --state 0",
       "kirvo modes: --state necesita un numero de periodo (1, 2, ...), no '0' (vea kirvo modes --help)"},
      {"screen UNAMAQ --target=inf",
       "kirvo screen: --target necesita un numero positivo de segundos, no 'inf' (vea kirvo screen --help)"},
      {"plot TRES --threshold 1e999",
       "kirvo plot: --threshold necesita un numero positivo de grados, no '1e999' (vea kirvo plot --help)"},
      {"help plto",
       "kirvo help: no hay un comando 'plto'; los comandos son: cct screen modes plot export import run"
       " (vea kirvo --help)"},
      {"help cct plot", "kirvo help: un solo comando, no tambien 'plot' (vea kirvo --help)"},
  };
  // No case is copied in, so rows naming UNAMAQ or TRES must fail on their usage before a missing
  // file is reported. It also matters for words such as 'scren', which would run as a case if
  // scren.EST were there.
  ScratchFolder folder;
  for (const Case& c : cases) {
    ProgramResult run = RunKirvo(folder, nullptr, c.args);
    EXPECT_EQ(run.status, 3) << c.args;
    // Compares the whole stream, so a second line or an appended help text fails too.
    EXPECT_EQ(run.err, c.first_line + "\n") << c.args;
    EXPECT_EQ(run.out, "") << c.args;
  }
  // Checked once after the loop, because the rows share the folder: a file left by any of them
  // shows up here, though without telling which row wrote it.
  EXPECT_TRUE(folder.Files().empty());
}

}  // namespace
}  // namespace kirvo::testing
