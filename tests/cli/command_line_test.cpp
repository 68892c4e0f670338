// The one command-line reader of the batch, cct and plot front ends.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/exit_status.h"

namespace kirvo {
namespace {

// The second member tells whether the option takes a value: true lets it use the next word or the
// text after =, false makes it a flag.
constexpr OptionSpec kOptions[] = {
    {"--bus", true},
    {"--threshold", true},
    {"--json", false},
};

// An empty error means that the words were accepted.
struct Read {
  std::string error;
  CommandLine line;
};

// The words are taken by value because argv needs writable char pointers. Those pointers are good
// only while this call's words exist. No program name goes in front: the first word is already an
// argument.
Read ReadWords(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  Read read;
  read.error = ReadCommandLine(argv, kOptions, read.line);
  return read;
}

TEST(ReadCommandLine, BothFormsOfAnOptionGiveTheSameValue) {
  for (const auto& words : {std::vector<std::string>{"CASO", "--threshold", "120"},
                            std::vector<std::string>{"--threshold=120", "CASO"}}) {
    Read read = ReadWords(words);
    ASSERT_EQ(read.error, "") << words[0];
    EXPECT_EQ(read.line.case_name, "CASO");
    // Value gives a null pointer for an option that was not given, so this must stop the test
    // before the dereference.
    ASSERT_NE(read.line.Value("--threshold"), nullptr);
    EXPECT_EQ(*read.line.Value("--threshold"), "120");
    EXPECT_FALSE(read.line.Has("--bus"));
  }
  // A value may start with a minus sign, and may be empty in the = form.
  Read negative = ReadWords({"CASO", "--threshold", "-1", "--bus="});
  ASSERT_EQ(negative.error, "");
  EXPECT_EQ(*negative.line.Value("--threshold"), "-1");
  // An empty value is still a value: the pointer is not null, unlike that of an absent option.
  EXPECT_EQ(*negative.line.Value("--bus"), "");
  // A flag, and the last of two values.
  Read flag = ReadWords({"--json", "CASO", "--bus", "A", "--bus", "B"});
  ASSERT_EQ(flag.error, "");
  EXPECT_TRUE(flag.line.Has("--json"));
  // A repeated option is not an error; the later value, B, replaces A.
  EXPECT_EQ(*flag.line.Value("--bus"), "B");
}

TEST(ReadCommandLine, UsageErrorsNameTheOptionOrTheWord) {
  struct Case {
    std::vector<std::string> words;
    std::string error;
  };
  // In the second case A is taken as the value of --bus, so no case name is left. The message for
  // --scale=2 names the option without its value, and a lone minus sign counts as an option, not
  // as a case name.
  const Case cases[] = {
      {{}, "falta el nombre del caso"},
      {{"--bus", "A"}, "falta el nombre del caso"},
      {{"CASO", "OTRO"}, "un solo caso, no tambien 'OTRO'"},
      {{"CASO", "--scale"}, "opcion desconocida '--scale'"},
      {{"CASO", "--scale=2"}, "opcion desconocida '--scale'"},
      {{"CASO", "-"}, "opcion desconocida '-'"},
      {{"CASO", "--threshold"}, "falta el valor de --threshold"},
      {{"CASO", "--json=si"}, "--json no lleva valor"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadWords(c.words).error, c.error) << c.error;
  }
}

// Help lifts the demand for a case name, which would otherwise be an error for the first list.
TEST(ReadCommandLine, HelpAnywhereNeedsNoCase) {
  for (const auto& words : {std::vector<std::string>{"--help"},
                            std::vector<std::string>{"CASO", "-h"}}) {
    Read read = ReadWords(words);
    EXPECT_EQ(read.error, "");
    EXPECT_TRUE(read.line.help);
  }
}

// One parser for the numbers of every option: what it takes and refuses.
TEST(OptionValues, OneParserTakesOnlyTheNumbersOfTheRule) {
  constexpr NumberRule kPositive = PositiveNumber("un numero positivo de grados");
  constexpr NumberRule kTime = NotNegativeNumber("un tiempo en segundos");
  constexpr NumberRule kCount = WholeNumber("un entero de al menos 1", 1, 40);
  struct Case {
    const NumberRule* rule;
    const char* text;
    std::optional<double> value;
  };
  // The whole text must be a plain decimal number: a sign +, a leading blank, a hexadecimal form
  // or a trailing letter is refused, and so is 1e400, which overflows a double. Zero separates the
  // first two rules. The whole-number rule looks at the form too: 2.0 and 2e1 are refused although
  // 2 and 20 lie within 1 to 40.
  const Case cases[] = {
      {&kPositive, "0.0005", 0.0005}, {&kPositive, "1e2", 100.0},  {&kPositive, "0", {}},
      {&kPositive, "-1", {}},         {&kPositive, "1x", {}},      {&kPositive, "", {}},
      {&kPositive, "nan", {}},        {&kPositive, "inf", {}},     {&kPositive, "1e400", {}},
      {&kPositive, "+1", {}},         {&kPositive, " 1", {}},      {&kPositive, "0x10", {}},
      {&kTime, "0", 0.0},             {&kTime, "-0.1", {}},        {&kCount, "1", 1.0},
      {&kCount, "40", 40.0},          {&kCount, "0", {}},          {&kCount, "41", {}},
      {&kCount, "2.0", {}},           {&kCount, "2e1", {}},        {&kCount, "-2", {}},
  };
  for (const Case& c : cases) {
    // A refused text gives an empty optional here; OptionNumber turns the refusal into a
    // UsageError.
    EXPECT_EQ(ReadOptionNumber(c.text, *c.rule), c.value) << c.text;
  }
  EXPECT_EQ(OptionNumber("--threshold", "120", kPositive), 120.0);
  try {
    OptionNumber("--threshold", "-5", kPositive);
    ADD_FAILURE() << "taken";
  } catch (const UsageError& error) {
    // The message joins the option, the rule's own phrase and the refused text, so the phrase has
    // to read well after "necesita".
    EXPECT_STREQ(error.what(), "--threshold necesita un numero positivo de grados, no '-5'");
  }
}

TEST(UnknownCommands, DistanceCountsEditsWithoutCaseAndTheNearestCommandIsSuggested) {
  struct Distance {
    const char* a;
    const char* b;
    std::size_t edits;
  };
  // Swapping two neighbouring letters costs 2, not 1: sreecn becomes screen by removing the c and
  // inserting it after the s.
  const Distance distances[] = {
      {"screen", "screen", 0}, {"scren", "screen", 1}, {"SCREEN", "screen", 0},
      {"sreecn", "screen", 2}, {"", "cct", 3},         {"cct", "", 3},
      {"modes", "nodos", 2},   {"plot", "lpot", 2},    {"kitten", "sitting", 3},
  };
  for (const Distance& d : distances) {
    EXPECT_EQ(EditDistance(d.a, d.b), d.edits) << d.a << " " << d.b;
    // The distance must not depend on the order of its arguments.
    EXPECT_EQ(EditDistance(d.b, d.a), d.edits) << d.b << " " << d.a;
  }
  constexpr std::string_view kNames[] = {"cct", "screen", "modes", "plot", "export", "import"};
  struct Nearest {
    const char* word;
    const char* command;
  };
  // The words that get a suggestion are at most one edit from a command, with case ignored. Three
  // edits are too many: screening gets none, nor does the empty word, which is three from cct.
  const Nearest nearest[] = {
      {"scren", "screen"}, {"ct", "cct"},       {"imprt", "import"}, {"Export", "export"},
      {"mode", "modes"},   {"plots", "plot"},   {"screening", ""},   {"CASE39", ""},
      {"", ""},            {"NUEVEBAR", ""},
  };
  for (const Nearest& n : nearest) {
    EXPECT_EQ(NearestCommand(n.word, kNames), n.command) << n.word;
  }
  EXPECT_EQ(UnknownCommand("scren", kNames), "orden desconocida 'scren' (quiso decir 'screen'?)");
  // Without a near command the question in parentheses is left out altogether.
  EXPECT_EQ(UnknownCommand("xyzzy", kNames), "orden desconocida 'xyzzy'");
}

TEST(UnknownCommands, OperandsAreTheWordsThatAreNeitherOptionsNorTheirValues) {
  struct Case {
    std::vector<std::string> words;
    std::size_t operands;
  };
  // An unknown option does not take the next word with it, so CASO still counts after --bogus. The
  // word after --json counts as well, because a flag has no value. A final --threshold without its
  // value gives 0 and no error.
  const Case cases[] = {
      {{"CASO"}, 1},
      {{"CASO", "--threshold", "90"}, 1},
      {{"--threshold", "90", "CASO"}, 1},
      {{"CASO", "--threshold=90", "OTRO"}, 2},
      {{"CASO", "--json", "OTRO"}, 2},
      {{"--bogus", "CASO"}, 1},
      {{"A", "B", "C"}, 3},
      {{"--threshold"}, 0},
  };
  for (const Case& c : cases) {
    // The cases are const, and argv needs writable characters, hence the copy.
    std::vector<std::string> words = c.words;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    EXPECT_EQ(OperandCount(argv, kOptions), c.operands) << c.words[0] << " ...";
  }
}

}  // namespace
}  // namespace kirvo
