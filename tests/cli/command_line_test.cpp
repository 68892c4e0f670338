// The one command-line reader of the batch, cct and plot front ends.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kirvo {
namespace {

constexpr OptionSpec kOptions[] = {
    {"--bus", true},
    {"--threshold", true},
    {"--json", false},
};

struct Read {
  std::string error;
  CommandLine line;
};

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
    ASSERT_NE(read.line.Value("--threshold"), nullptr);
    EXPECT_EQ(*read.line.Value("--threshold"), "120");
    EXPECT_FALSE(read.line.Has("--bus"));
  }
  // A value may start with a minus sign, and may be empty in the = form.
  Read negative = ReadWords({"CASO", "--threshold", "-1", "--bus="});
  ASSERT_EQ(negative.error, "");
  EXPECT_EQ(*negative.line.Value("--threshold"), "-1");
  EXPECT_EQ(*negative.line.Value("--bus"), "");
  // A flag, and the last of two values.
  Read flag = ReadWords({"--json", "CASO", "--bus", "A", "--bus", "B"});
  ASSERT_EQ(flag.error, "");
  EXPECT_TRUE(flag.line.Has("--json"));
  EXPECT_EQ(*flag.line.Value("--bus"), "B");
}

TEST(ReadCommandLine, UsageErrorsNameTheOptionOrTheWord) {
  struct Case {
    std::vector<std::string> words;
    std::string error;
  };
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

TEST(ReadCommandLine, HelpAnywhereNeedsNoCase) {
  for (const auto& words : {std::vector<std::string>{"--help"},
                            std::vector<std::string>{"CASO", "-h"}}) {
    Read read = ReadWords(words);
    EXPECT_EQ(read.error, "");
    EXPECT_TRUE(read.line.help);
  }
}

TEST(OptionValues, PositiveNumbersAndCountsFromOne) {
  double number = 7.0;
  EXPECT_TRUE(ReadPositiveNumber("0.0005", number));
  EXPECT_EQ(number, 0.0005);
  for (const char* bad : {"0", "-1", "1x", "", "nan"}) {
    number = 7.0;
    EXPECT_FALSE(ReadPositiveNumber(bad, number)) << bad;
    EXPECT_EQ(number, 7.0) << bad;
  }
  std::size_t count = 9;
  EXPECT_TRUE(ReadCountFromOne("3", count));
  EXPECT_EQ(count, 3u);
  for (const char* bad : {"0", "-2", "2x", ""}) EXPECT_FALSE(ReadCountFromOne(bad, count)) << bad;
}

}  // namespace
}  // namespace kirvo
