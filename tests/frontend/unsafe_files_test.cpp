// End-to-end tests of names and files that would make a run write over its
// own case or block forever: a control byte in the case name, an output that
// is the case file (or another file the command reads) under another name,
// FIFOs and sockets in place of the case file or an output (also for plot,
// cct, screen and modes).  Devices stay usable as outputs.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "program_run.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A run that would block is stopped after 20 seconds (status 124).
const std::string kNoHang = "timeout 20 ";

void MakeFifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); }

void MakeSocket(const fs::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);  // the socket file stays
}

TEST(CaseNameBytes, ANameWithAControlByteIsRefusedBeforeAnythingIsOpened) {
  struct Case {
    std::string input;  // standard input of the dialogue
    const char* shown;  // the byte and its position in the refusal
  } const cases[] = {
      {"NUEVE\0BAR\n\n"s, "\\0 EN LA POSICION 6"},
      {"NUEVE\tBAR\n\n", "\\t EN LA POSICION 6"},
      {"\x1b[2JNUEVE\n\n", "\\x1b EN LA POSICION 1"},
      {"NUEVE\x7f\n\n", "\\x7f EN LA POSICION 6"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    const std::string nueve = ReadFile(ExamplesFolder() / "NUEVEBAR.EST");
    WriteFile(folder / "NUEVE", nueve);
    ProgramResult run = RunKirvoOn(folder, true, c.input);
    EXPECT_EQ(run.status, 2) << c.shown << "\n" << run.err;
    EXPECT_NE(run.out.find(" ERROR: EL NOMBRE DEL ARCHIVO FUENTE CONTIENE UN CARACTER DE "
                           "CONTROL ("s + c.shown + ")\r\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(ReadFile(folder / "NUEVE"), nueve);
    EXPECT_EQ(folder.Files(), (std::set<std::string>{"NUEVE"})) << c.shown;
  }
}

TEST(CaseNameBytes, EveryFrontEndRefusesAControlByteInTheName) {
  for (const char* command : {"", "cct ", "plot ", "screen ", "modes ",
                              "import CASO.m --machines MAQ.csv -o "}) {
    ScratchFolder folder;
    CopyExample(folder, "UNAMAQ");
    ProgramResult run = RunKirvo(folder, nullptr, std::string(command) + "\"$(printf 'UNA\\tMAQ')\"");
    EXPECT_EQ(run.status, 2) << command << run.err;
    EXPECT_NE((run.out + run.err).find("CARACTER DE CONTROL (\\t EN LA POSICION 4)"),
              std::string::npos)
        << command << run.out << run.err;
    EXPECT_EQ(folder.Files(), (std::set<std::string>{"UNAMAQ.EST"})) << command;
  }
}

TEST(CaseFileIdentity, NoOutputIsEverTheCaseFileUnderAnotherName) {
  struct Case {
    const char* output;
    bool hard_link;
    const char* diagnostic;
  } const cases[] = {
      {"CASO.SAL", false, "report file 'CASO.SAL'"},
      {"CASO_d.ADF", true, "result file 'CASO_d.ADF'"},
      {"KIRVOPAX.DBG", true, "debug file 'KIRVOPAX.DBG'"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    const std::string text = ReadFile(ExamplesFolder() / "UNAMAQ.EST");
    // The case lives under the output's name; CASO.EST is a second name.
    WriteFile(folder / c.output, text);
    if (c.hard_link) {
      fs::create_hard_link(folder / c.output, folder / "CASO.EST");
    } else {
      fs::create_symlink(c.output, folder / "CASO.EST");
    }
    ProgramResult run = RunKirvo(folder, nullptr, "CASO");
    EXPECT_EQ(run.status, 1) << c.output;
    EXPECT_NE(run.err.find(c.diagnostic), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Cannot open file: it is the case file being read"), std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(folder / c.output), text) << c.output;
  }
}

// Two outputs of one run that are one file would take each other's rows in
// turn: refused before anything is written, naming both.
TEST(OutputIdentity, TwoOutputsOfARunThatAreOneFileAreRefused) {
  struct Case {
    const char* existing;
    const char* second_name;
    bool hard_link;
    const char* diagnostic;
  } const cases[] = {
      {"CASO_P.ADF", "CASO_E.ADF", false,
       "kirvo: result file 'CASO_P.ADF'\nkirvo: Cannot open file: it is the same file as the "
       "result file 'CASO_E.ADF'\n"},
      {"CASO.SAL", "CASO_d.ADF", true,
       "kirvo: result file 'CASO_d.ADF'\nkirvo: Cannot open file: it is the same file as the "
       "report file 'CASO.SAL'\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    WriteFile(folder / "CASO.EST", ReadFile(ExamplesFolder() / "UNAMAQ.EST"));
    WriteFile(folder / c.existing, "ANTES\n");
    if (c.hard_link) {
      fs::create_hard_link(folder / c.existing, folder / c.second_name);
    } else {
      fs::create_symlink(c.existing, folder / c.second_name);
    }
    ProgramResult run = RunKirvo(folder, nullptr, "CASO");
    EXPECT_EQ(run.status, 1) << c.existing;
    EXPECT_EQ(run.err, c.diagnostic);
    EXPECT_EQ(ReadFile(folder / c.existing), "ANTES\n") << c.existing;
    EXPECT_FALSE(fs::exists(folder / "KIRVOPAX.DBG"));  // no output was opened
  }
}

// The front ends that write files of their own never write over a file they
// read: screen's outputs are neither the case nor the contingency list,
// plot's neither the case nor a result file.
TEST(CaseFileIdentity, NoFrontEndWritesOverAFileItReads) {
  struct Case {
    const char* command;
    const char* output;
    const char* input;  // a hard link to it is put in place of the output
    const char* diagnostic;
  } const cases[] = {
      {"screen CASO", "CASO_screen.csv", "CASO.EST",
       "file 'CASO_screen.csv'\nkirvo: Cannot write file: it is the case file being read"},
      {"screen CASO --list LISTA.TXT", "CASO_screen.html", "LISTA.TXT",
       "file 'CASO_screen.html'\nkirvo: Cannot write file: it is the contingency list being read"},
      {"plot CASO", "CASO.html", "CASO.EST",
       "file 'CASO.html'\nkirvo: Cannot write file: it is the case file being read"},
      {"plot CASO", "CASO_d.svg", "CASO_d.ADF",
       "file 'CASO_d.svg'\nkirvo: Cannot write file: it is a result file being read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.output);
    ScratchFolder folder;
    WriteFile(folder / "CASO.EST", ReadFile(ExamplesFolder() / "UNAMAQ.EST"));
    WriteFile(folder / "LISTA.TXT", "MAQUINA\n");
    ASSERT_EQ(RunKirvo(folder, nullptr, "CASO").status, 0);
    const std::string before = ReadFile(folder / c.input);
    fs::create_hard_link(folder / c.input, folder / c.output);
    ProgramResult run = RunKirvo(folder, nullptr, c.command);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(std::string("kirvo: ") + c.diagnostic), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(folder / c.input), before);
  }
}

TEST(SpecialFiles, AFifoOrSocketIsRefusedWithoutBlockingAndDevicesStayUsable) {
  enum Kind { kFifo, kSocket, kDevZero, kDevNull };
  struct Case {
    const char* command;  // "" (batch), "plot " or "cct "
    const char* file;
    Kind kind;
    int status;
    const char* diagnostic;
  } const cases[] = {
      {"", "CASO.EST", kFifo, 1, "case file 'CASO.EST'\nkirvo: Cannot open file: it is not a regular file"},
      {"", "CASO.EST", kDevZero, 1, "case file 'CASO.EST'\nkirvo: Cannot open file: it is not a regular file"},
      {"", "CASO.SAL", kFifo, 1, "report file 'CASO.SAL'\nkirvo: Cannot open file: it is a FIFO"},
      {"", "KIRVOPAX.DBG", kFifo, 1, "debug file 'KIRVOPAX.DBG'\nkirvo: Cannot open file: it is a FIFO"},
      {"", "CASO_P.ADF", kFifo, 1, "result file 'CASO_P.ADF'\nkirvo: Cannot open file: it is a FIFO"},
      {"", "CASO_d.ADF", kSocket, 1, "result file 'CASO_d.ADF'\nkirvo: Cannot open file: it is a socket"},
      {"", "CASO.SAL", kDevNull, 0, ""},
      {"", "CASO_w.ADF", kDevNull, 0, ""},
      {"cct ", "CASO.EST", kFifo, 1, "case file 'CASO.EST'\nkirvo: Cannot open file: it is not a regular file"},
      {"plot ", "CASO.EST", kFifo, 1, "file 'CASO.EST'\nkirvo: Cannot open file: it is not a regular file"},
      {"plot ", "CASO_a.ADF", kFifo, 1, "file 'CASO_a.ADF'\nkirvo: Cannot open file: it is not a regular file"},
      {"plot ", "CASO.html", kFifo, 1, "file 'CASO.html'\nkirvo: Cannot write file: it is a FIFO"},
      {"plot ", "CASO_d.svg", kSocket, 1, "file 'CASO_d.svg'\nkirvo: Cannot write file: it is a socket"},
      {"plot ", "CASO.html", kDevNull, 0, ""},
      {"screen ", "CASO.EST", kFifo, 1, "case file 'CASO.EST'\nkirvo: Cannot open file: it is not a regular file"},
      {"screen ", "CASO_screen.csv", kFifo, 1, "file 'CASO_screen.csv'\nkirvo: Cannot write file: it is a FIFO"},
      {"screen ", "CASO_screen.html", kSocket, 1, "file 'CASO_screen.html'\nkirvo: Cannot write file: it is a socket"},
      {"screen ", "CASO_screen.csv", kDevNull, 0, ""},
      {"modes ", "CASO.EST", kFifo, 1, "case file 'CASO.EST'\nkirvo: Cannot open file: it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + c.file);
    ScratchFolder folder;
    WriteFile(folder / "CASO.EST", ReadFile(ExamplesFolder() / "UNAMAQ.EST"));
    if (std::string(c.command) == "plot ") {
      ASSERT_EQ(RunKirvo(folder, nullptr, "CASO").status, 0);
    }
    fs::remove(folder / c.file);
    switch (c.kind) {
      case kFifo: MakeFifo(folder / c.file); break;
      case kSocket: MakeSocket(folder / c.file); break;
      case kDevZero: fs::create_symlink("/dev/zero", folder / c.file); break;
      case kDevNull: fs::create_symlink("/dev/null", folder / c.file); break;
    }
    ProgramResult run = RunKirvo(folder, nullptr, std::string(c.command) + "CASO", kNoHang);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status != 0) {
      EXPECT_NE(run.err.find(std::string("kirvo: ") + c.diagnostic), std::string::npos) << run.err;
    }
  }
}

}  // namespace
}  // namespace kirvo::testing
