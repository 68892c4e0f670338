// NAME_screen_command.txt: the words of a network screening and the files it
// read come back as written, and a record that is not one, or whose files
// changed, is refused naming the file, the line and the value.
#include "frontend/screening_command.h"

#include <gtest/gtest.h>

#include <string>

#include "program_run.h"
#include "recordio/io_failure.h"
#include "units/study_units.h"

namespace kirvo::testing {
namespace {

// The text is compared with a literal before it is read back, so a mistake that the writer and the
// reader share still fails.
TEST(ScreeningCommand, WordsAndFilesComeBackAsWritten) {
  // The third word holds one backslash and a real line feed. They are written as two backslashes
  // and as a backslash with an n, so each word keeps to one line; spaces go out as they are. The
  // zero digest shows the padding to 16 hex digits.
  const ScreeningCommand record{
      .words = {"red con espacios.m", "--machines", "tabla\\de\nmaquinas.csv", "--end", "2"},
      .files = {{.path = "red con espacios.m", .size = 9628, .digest = 0x0852b1c87f05f75eULL},
                {.path = "a\\b", .size = 0, .digest = 0}}};
  const std::string text = ScreeningCommandText(record);
  EXPECT_EQ(text,
            "kirvo screen 1\n"
            "arg red con espacios.m\n"
            "arg --machines\n"
            "arg tabla\\\\de\\nmaquinas.csv\n"
            "arg --end\n"
            "arg 2\n"
            "file 9628 0852b1c87f05f75e red con espacios.m\n"
            "file 0 0000000000000000 a\\\\b\n");
  const ScreeningCommand back = ReadScreeningCommand(text, "red_screen_command.txt");
  EXPECT_EQ(back.words, record.words);
  // Stops the test here on a wrong count, since the lines below index both entries.
  ASSERT_EQ(back.files.size(), 2u);
  EXPECT_EQ(back.files[0].path, "red con espacios.m");
  EXPECT_EQ(back.files[0].size, 9628u);
  EXPECT_EQ(back.files[0].digest, 0x0852b1c87f05f75eULL);
  EXPECT_EQ(back.files[1].path, "a\\b");
}

TEST(ScreeningCommand, RefusesARecordThatIsNotOneAtItsLine) {
  const struct {
    std::string text;
    long line;
    std::string reason;
  } bad[] = {
      {"", 1, "el archivo esta vacio"},
      {"kirvo screen 2\narg red.m\n", 1, "no es el registro de un cribado de kirvo screen"},
      {"kirvo screen 1\n", 1, "no nombra la red cribada"},
      {"kirvo screen 1\narg red.m\nopcion --end\n", 3, "una linea que no es arg ni file"},
      {"kirvo screen 1\narg red\\x.m\n", 2, "una palabra mal escrita"},
      {"kirvo screen 1\narg red.m\nfile 12 00ff red.m\n", 3,
       "un archivo mal escrito (file TAMANO RESUMEN RUTA)"},
      {"kirvo screen 1\narg red.m\nfile -1 0000000000000000 red.m\n", 3,
       "un archivo mal escrito (file TAMANO RESUMEN RUTA)"},
      {"kirvo screen 1\narg red.m\nfile 12 000000000000000g red.m\n", 3,
       "un archivo mal escrito (file TAMANO RESUMEN RUTA)"},
      {"kirvo screen 1\narg red.m\nfile 12 0000000000000000 \n", 3,
       "un archivo mal escrito (file TAMANO RESUMEN RUTA)"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    try {
      ReadScreeningCommand(b.text, "red_screen_command.txt");
      // Reached only when nothing was thrown; without it an accepted bad record would pass
      // unnoticed.
      ADD_FAILURE() << "read";
    } catch (const IoFailure& e) {
      EXPECT_EQ(e.unit(), "file 'red_screen_command.txt'");
      EXPECT_EQ(e.record(), b.line);
      EXPECT_EQ(e.reason(), b.reason);
      // The value is the line itself, where there is one to show.
      std::string line = b.text;
      for (long n = 1; n < b.line; ++n) line = line.substr(line.find('\n') + 1);
      line = line.substr(0, line.find('\n'));
      if (b.reason != "no nombra la red cribada") {
        EXPECT_EQ(e.value(), line);
      }
    }
  }
}

TEST(ScreeningCommand, AFileThatChangedOrIsGoneIsNamed) {
  ScratchFolder folder;
  WriteFile(folder / "red.m", "mpc.baseMVA = 100;\n");
  const std::string path = (folder / "red.m").string();
  // Size and digest are taken now, so the record must be made before the file is rewritten below.
  ScreeningCommand record{.words = {path}, .files = {FileAsItIs(path)}};
  EXPECT_EQ(record.files[0].size, 19u);
  EXPECT_NO_THROW(CheckScreenedFiles(record, "r.txt"));
  // The same size, one byte changed.
  WriteFile(folder / "red.m", "mpc.baseMVA = 101;\n");
  // The size is still 19, so only the digest can tell the two contents apart.
  try {
    CheckScreenedFiles(record, "r.txt");
    ADD_FAILURE() << "not refused";
  } catch (const UsageError& e) {
    EXPECT_EQ(std::string(e.what()), path + " cambio desde el cribado (r.txt): criba la red de nuevo");
  }
  // A missing file has its own message, distinct from that of a changed one.
  std::filesystem::remove(folder / "red.m");
  try {
    CheckScreenedFiles(record, "r.txt");
    ADD_FAILURE() << "not refused";
  } catch (const UsageError& e) {
    EXPECT_EQ(std::string(e.what()), "falta " + path + ", que leyo el cribado (r.txt): criba la red de nuevo");
  }
}

}  // namespace
}  // namespace kirvo::testing
