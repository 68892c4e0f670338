// The answer line of `kirvo cct` for each way a search can end, on results
// built by hand: the bracket, or the one side the search found.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frontend/clearing_report.h"

namespace kirvo {
namespace {

ClearingTrial Trial(double duration, int steps, bool stable) {
  ClearingTrial t;
  t.duration.duration = duration;
  t.duration.steps = steps;
  t.stable = stable;
  return t;
}

std::string Answer(const ClearingSearchResult& r) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return "";
  PrintClearingAnswer(file, r);
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

ClearingSearchResult Result(ClearingVerdict verdict) {
  ClearingSearchResult r;
  r.fault_bus = "B16";
  r.fault_time = 0.1;
  r.step = 0.001;
  r.verdict = verdict;
  return r;
}

TEST(ClearingAnswer, TheBracketGivesBothInstantsAndBothDurations) {
  ClearingSearchResult r = Result(ClearingVerdict::kBracketed);
  r.stable = Trial(0.145, 145, true);
  r.unstable = Trial(0.146, 146, false);
  EXPECT_EQ(Answer(r),
            " tiempo critico de despeje: entre 0.2450 s (estable) y 0.2460 s (inestable); "
            "duracion critica de la falla entre 0.1450 s y 0.1460 s\n");
}

TEST(ClearingAnswer, StableOverTheRangeGivesALowerBound) {
  ClearingSearchResult r = Result(ClearingVerdict::kStableThroughout);
  r.stable = Trial(2.9, 2900, true);
  EXPECT_EQ(Answer(r),
            " tiempo critico de despeje: despues de 3.0000 s; el sistema es estable con toda "
            "duracion de la falla del rango (hasta 2.9000 s)\n");
}

TEST(ClearingAnswer, UnstableWhenClearedAtOnceGivesNone) {
  ClearingSearchResult r = Result(ClearingVerdict::kUnstableAtOnce);
  r.unstable = Trial(0.0, 0, false);
  EXPECT_EQ(Answer(r),
            " tiempo critico de despeje: ninguno; el sistema pierde el sincronismo aun con el "
            "despeje inmediato de la falla (en 0.1000 s)\n");
}

// A narrowed range can start above a zero duration: unstable at its
// shortest fault bounds the answer from above only.
TEST(ClearingAnswer, UnstableAtTheShortestFaultOfANarrowedRangeGivesAnUpperBound) {
  ClearingSearchResult r = Result(ClearingVerdict::kUnstableAtOnce);
  r.unstable = Trial(0.02, 20, false);
  EXPECT_EQ(Answer(r),
            " tiempo critico de despeje: antes de 0.1200 s; el sistema pierde el sincronismo aun "
            "con la falla mas corta del rango (0.0200 s)\n");
}

}  // namespace
}  // namespace kirvo
