// Differential test against gfortran: the same values edited and read by a
// generated Fortran program and by our formatter must give the same bytes
// (or, for reads, the same bit patterns).
//
// The values are random with a fixed seed, weighted towards the hard
// places: exact halves at d decimals, their neighbours one ulp away, decimal
// half points that are not exact, the edges of field overflow, negative
// values that round to zero, single-precision values, and random bit
// patterns.  They reach Fortran exactly, as raw bytes read with stream
// access.  Fortran writes with ROUND='COMPATIBLE' (half away from zero) and
// reads with BLANK='NULL'.
//
// Excluded where the rules of our formatter and gfortran differ on
// purpose: non-finite values, zero in list-directed output (we write
// exponent form), trailing X (never generated), and gfortran's extensions
// in numeric input (Q exponents, exponents without digits).
//
// Skipped when gfortran is not on PATH.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "recordio/fixed_text.h"
#include "recordio/io_failure.h"
#include "recordio/record_format.h"
#include "recordio/unit.h"

namespace kirvo {
namespace {

namespace fs = std::filesystem;

// The width counts every column, sign and point included: F8.3 leaves 8 - 3 - 1 = 4 columns for
// the integer part, and a minus sign takes one of them.
struct FieldShape {
  int width;
  int decimals;
};
// Every F descriptor the system uses.
constexpr FieldShape kFixed[] = {{5, 1}, {6, 3}, {6, 4},  {7, 2},  {7, 3},  {7, 4},  {7, 5},
                                {8, 2}, {8, 3}, {8, 4},  {9, 3},  {10, 4}, {10, 5}};
// Wider fields than the system's, for the general editing path (more than
// nine decimals, or nine or more integer digits).
constexpr FieldShape kWideFixed[] = {{15, 3}, {20, 2}, {25, 12}, {30, 15}, {40, 20}};
constexpr int kIntegerWidths[] = {1, 2, 3, 5, 8};
// The texts generated below have 0 to 85 characters, so the widths meet both shorter texts, which
// need padding, and longer ones, which are cut.
constexpr int kTextWidths[] = {1, 8, 12, 15, 34, 36, 40, 75, 80};
// The records read: an integer field and two real fields, (Iw,Fw.d,Fw.d).
struct ReadRecordShape {
  int integer_width;
  FieldShape x, y;
};
// DifferentialRun::read_format stores indexes into this array, one for each record.
constexpr ReadRecordShape kReadShapes[] = {
    {8, {8, 2}, {8, 4}}, {5, {10, 4}, {6, 3}}, {3, {7, 3}, {9, 3}}, {11, {5, 1}, {10, 5}}};

// These counts bound the loops of both sides: SetUpTestSuite writes that many values, and
// FortranProgram prints the same constants into its do loops. If a loop on one side is changed
// alone, each value after it is read from the wrong place.
constexpr int kDoublesPerFixed = 18000;
constexpr int kFloatsPerFixed = 6000;
constexpr int kDoublesPerWideFixed = 3000;
constexpr int kIntegersPerWidth = 4000;
constexpr int kTextsPerWidth = 400;
constexpr int kListReals = 20000;
constexpr int kListIntegers = 4000;
constexpr int kListMixed = 2000;
constexpr int kRows = 2000;
constexpr int kReads = 20000;

// Without parentheses, so that ReadFormat can join several descriptors into one format.
std::string FieldText(FieldShape shape) {
  return "F" + std::to_string(shape.width) + "." + std::to_string(shape.decimals);
}

// "(Fw.d)": the format of one fixed-point field.
std::string FixedFormat(FieldShape shape) { return "(" + FieldText(shape) + ")"; }

std::string ReadFormat(const ReadRecordShape& shape) {
  return "(I" + std::to_string(shape.integer_width) + "," + FieldText(shape.x) + "," +
         FieldText(shape.y) + ")";
}

// The shell's status is 0 only when it finds the command; its output is thrown away.
bool GfortranAvailable() { return std::system("command -v gfortran > /dev/null 2>&1") == 0; }

// Random doubles for Fw.d, mixed from the hard places of the field.
class FixedValues {
 public:
  // The generator is held by reference: every FixedValues draws from the one sequence of the run,
  // and the generator must outlive it.
  FixedValues(FieldShape shape, std::mt19937_64& rng) : shape_(shape), rng_(rng) {}

  double Next() {
    const int w = shape_.width, d = shape_.decimals;
    // For F8.3 room is 10^4 and unit is 0.001: 9999.999 still fits, 10000 does not.
    const double room = std::pow(10.0, w - d - 1);  // integer part capacity, positive
    const double unit = std::pow(10.0, -d);
    const double sign = Coin() ? -1.0 : 1.0;
    switch (rng_() % 9) {
      case 0:
        // Runs a fifth past room on both sides, so that part of the values overflow the field.
        return Uniform(-1.2 * room, 1.2 * room);
      case 1:
        // Evenly spread exponents, from a thousandth of the last decimal up to values too large
        // for the field. For F8.3 that is 10^-6 to 10^5.5.
        return sign * std::pow(10.0, Uniform(-d - 3.0, w - d + 0.5));
      case 2:  // an exact half
        return sign * ExactHalf(room);
      case 3:  // a half and its neighbours
        return sign * Nudge(ExactHalf(room));
      case 4: {  // decimal half points (m + 1/2) 10^-d, mostly not exact
        // With d = 3 and m = 1234 this is 2469 / 2000 = 1.2345, halfway between 1.234 and 1.235.
        // The double nearest to it usually lies a little to one side, and that side decides the
        // rounding.
        const double m = std::floor(Uniform(0.0, 1.1 * room / unit));
        return sign * Nudge((2.0 * m + 1.0) / (2.0 * std::pow(10.0, d)));
      }
      case 5: {  // where the field overflows: the sign takes a column
        // For F8.3 the edges are 9999.9995 and 999.9995. From the first on a positive value rounds
        // up to 10000.000, nine columns; the second does the same for a negative value, whose sign
        // uses up a column.
        const double edge = (Coin() ? room : room / 10.0) - unit / 2.0;
        return sign * Nudge(edge);
      }
      case 6:  // negative values that round to zero, or just do not
        // With d = 3 the magnitudes run from 0 to 0.0015, and those below 0.0005 round to zero,
        // where the treatment of the minus sign matters.
        return -Uniform(0.0, 1.5 * unit);
      case 7:
        return sign * Uniform(0.0, 3.0 * unit);
      default: {  // any finite bit pattern
        for (;;) {
          const std::uint64_t bits = rng_();
          double x;
          std::memcpy(&x, &bits, sizeof x);
          // Infinities and NaNs are outside the comparison, so the bits are drawn again until they
          // form a finite number.
          if (std::isfinite(x)) return x;
        }
      }
    }
  }

 private:
  bool Coin() { return (rng_() & 1) != 0; }
  // An exact half at d decimals below 1.1 room: odd k over 2^(d+1).
  double ExactHalf(double room) {
    // An odd k over 2^(d+1) has exactly d + 1 decimals, the last of them a 5. With d = 2 and k = 3
    // it is 3/8 = 0.375, a true tie between 0.37 and 0.38 with no error of representation.
    const int d = shape_.decimals;
    return std::ldexp(static_cast<double>(OddBelow(1.1 * room * std::ldexp(1.0, d + 1))), -(d + 1));
  }
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  // The limit is cut before the conversion, because converting a double beyond the range of the
  // integer type is undefined. F40.20 would ask for about 2 * 10^25.
  std::uint64_t OddBelow(double limit) {
    // Halves k / 2^(d+1) are exact doubles only for k below 2^53.
    const auto top = static_cast<std::uint64_t>(std::fmin(limit, 9007199254740991.0));
    // top / 2 + 1 choices, doubled and raised by one: for top = 9007199254740991 the largest
    // result is that same number, still below 2^53.
    return (rng_() % (top / 2 + 1)) * 2 + 1;
  }
  double Nudge(double x) {
    // Between -3 and 3 steps of one ulp. At most one of the loops below runs, and with 0 steps the
    // value stays as it is.
    const int steps = static_cast<int>(rng_() % 7) - 3;
    for (int i = 0; i < steps; ++i) x = std::nextafter(x, HUGE_VAL);
    for (int i = 0; i > steps; --i) x = std::nextafter(x, -HUGE_VAL);
    return x;
  }

  FieldShape shape_;
  std::mt19937_64& rng_;
};

// Integers for Iw, spread over the values that fit and those that do not. For w = 3 the first
// numbers too wide are 1000 and, with its sign, -100.
std::int32_t IntegerValue(int w, std::mt19937_64& rng) {
  const double top = std::pow(10.0, w);
  // Widths up to 10 are asked for, so the doubles can pass the 32-bit range, and converting such a
  // value without the limits would be undefined.
  const auto clamp = [](double v) {
    return static_cast<std::int32_t>(std::fmax(-2147483648.0, std::fmin(2147483647.0, v)));
  };
  switch (rng() % 4) {
    case 0:
      return clamp(std::round(std::uniform_real_distribution<double>(-2 * top, 2 * top)(rng)));
    case 1: {  // the edges: 10^w and 10^(w-1), both signs, +-1
      // For w = 3 the draws are 999 to 1001 and 99 to 101, with either sign, so both sides of each
      // overflow edge are hit.
      const double edge = (rng() & 1) ? top : top / 10;
      const double v = ((rng() & 1) ? -edge : edge) + static_cast<double>(rng() % 3) - 1.0;
      return clamp(v);
    }
    case 2:
      return clamp(std::round(std::uniform_real_distribution<double>(-top / 10, top)(rng)));
    default:
      // Any 32-bit pattern, which for narrow fields is nearly always an overflow.
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(rng()));
  }
}

// Values for list-directed output, where the form depends on the magnitude rather than on a
// descriptor. The loop repeats until the value is finite and not zero, the two exclusions named at
// the head.
double ListRealValue(std::mt19937_64& rng) {
  for (;;) {
    double x;
    switch (rng() % 5) {
      case 0: {  // the fixed-form edges 0.1 and 1e17
        x = (rng() & 1) ? 0.1 : 1e17;
        const int steps = static_cast<int>(rng() % 7) - 3;
        for (int i = 0; i < steps; ++i) x = std::nextafter(x, HUGE_VAL);
        for (int i = 0; i > steps; --i) x = std::nextafter(x, 0.0);
        break;
      }
      case 1:  // exact 17-digit halves: 1 + odd / 2^17 and their scalings by 2
        // The smallest case, 1 + 2^-17 = 1.00000762939453125, has 18 significant digits and ends
        // in 5, so at 17 digits it is an exact tie. The odd number stays below 2^17, which keeps
        // the sum below 2 before the scaling.
        x = std::ldexp(1.0 + std::ldexp(static_cast<double>((rng() % 65536) * 2 + 1), -17),
                       static_cast<int>(rng() % 9) - 4);
        break;
      case 2:
        x = std::pow(10.0, std::uniform_real_distribution<double>(-3.0, 19.0)(rng));
        // These exponents cross both edges of the fixed form, while the next case covers nearly
        // the whole range of a double, down into the subnormals.
        break;
      case 3:
        x = std::pow(10.0, std::uniform_real_distribution<double>(-320.0, 308.0)(rng));
        break;
      default: {
        const std::uint64_t bits = rng();
        std::memcpy(&x, &bits, sizeof x);
      }
    }
    if (rng() & 1) x = -x;
    if (std::isfinite(x) && x != 0.0) return x;
  }
}

// A numeric input field of at most `width` columns: optional sign, digits
// with maybe a point, maybe an exponent, blanks sprinkled in.
std::string NumericField(bool real, int width, std::mt19937_64& rng) {
  // One field in twenty is all blank, which has to read as zero.
  if (rng() % 20 == 0) return std::string(static_cast<std::size_t>(width), ' ');
  std::string s;
  if (rng() % 3 == 0) s += (rng() & 1) ? '-' : '+';
  const int room = width - static_cast<int>(s.size());
  int digits = 1 + static_cast<int>(rng() % static_cast<unsigned>(room));
  // Nine digits reach at most 999999999, inside the 32-bit range. Narrower integer fields cannot
  // hold enough digits to leave it.
  if (!real && width >= 10) digits = std::min(digits, 9);  // stay inside 32 bits
  std::string mantissa;
  for (int i = 0; i < digits; ++i) mantissa += static_cast<char>('0' + rng() % 10);
  if (real && rng() % 2 == 0) {
    // The position may also be either end, giving forms like ".12" and "12.".
    mantissa.insert(rng() % (mantissa.size() + 1), 1, '.');
  }
  s += mantissa;
  if (real && rng() % 3 == 0) {
    std::string exponent;
    if (rng() % 4 != 0) exponent += "EeDd"[rng() % 4];
    // Without a letter the sign is what marks the exponent, as in "12+3", so it may be left out
    // only after a letter.
    if (exponent.empty() || rng() % 2 == 0) exponent += (rng() & 1) ? '-' : '+';
    exponent += std::to_string(rng() % 25);
    // An exponent that does not fit is dropped whole. Cut short, it could lose its digits, and
    // that form is one where the two readers are known to differ.
    if (s.size() + exponent.size() <= static_cast<std::size_t>(width)) s += exponent;
  }
  // Blanks before, inside and after, up to the width.
  while (s.size() < static_cast<std::size_t>(width) && rng() % 3 != 0) {
    // The blank may fall between digits or inside the exponent. Both sides ignore it there, ours
    // by its rule and Fortran through blank='null'.
    s.insert(rng() % (s.size() + 1), 1, ' ');
  }
  return s;
}

// One field placed in the record: padded to its width, or cut short by a
// comma when it leaves room for one.
void PlaceField(std::string& record, std::string field, int width, std::mt19937_64& rng) {
  // For an all-blank field find_last_not_of returns npos, and npos + 1 is 0, so trimmed is empty
  // and the field is never cut short.
  const std::string trimmed = field.substr(0, field.find_last_not_of(' ') + 1);
  if (!trimmed.empty() && trimmed.size() < static_cast<std::size_t>(width) && rng() % 6 == 0) {
    // The comma ends the field early, and the next field begins right behind it: "12" in an I8
    // field takes three columns of the record instead of eight.
    record += trimmed + ",";
    return;
  }
  // resize both pads and cuts, so on this path the record grows by exactly width columns and the
  // next field stays aligned.
  field.resize(static_cast<std::size_t>(width), ' ');
  record += field;
}

// Binary mode keeps the bytes as written, which a comparison byte for byte needs. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The end mark closes a line and does not start another: "a\r\n\r\nb\r\n" gives "a", an empty line
// and "b". A last line without the mark is kept as well.
std::vector<std::string> Lines(const std::string& text, const char* end) {
  std::vector<std::string> lines;
  std::size_t p = 0;
  const std::size_t n = std::strlen(end);
  while (p < text.size()) {
    std::size_t q = text.find(end, p);
    if (q == std::string::npos) q = text.size();
    lines.push_back(text.substr(p, q - p));
    p = q + n;
  }
  return lines;
}

// The type of the argument decides how many bytes go out: a float must arrive as a float, since
// the Fortran side reads 4 bytes for real(4) and 8 for real(8).
template <class T>
void PutRaw(std::ofstream& out, T value) {
  out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// The input files carry no marks between groups, so the loops must read and write in the very
// order in which SetUpTestSuite generates. Unit 20 collects the fixed, wide, row, integer and text
// records, and our fixed_unit collects the same sequence.
std::string FortranProgram() {
  std::ostringstream f;
  f << "program differential\n"
       "  implicit none\n"
       "  real(8) :: x, y, t, v(50)\n"
       "  real(4) :: s\n"
       "  integer(4) :: i, j, k, n, ios\n"
       "  character(len=100) :: text\n"
       "  character(len=20) :: fmt\n";
  f << "  open(11, file='reals.bin', access='stream', form='unformatted', status='old')\n"
       "  open(20, file='fixed.out', status='replace', round='compatible')\n";
  for (const FieldShape& s : kFixed) {
    f << "  do k = 1, " << kDoublesPerFixed << "\n    read(11) x\n    write(20, '"
      << FixedFormat(s) << "') x\n  end do\n";
    f << "  do k = 1, " << kFloatsPerFixed << "\n    read(11) s\n    write(20, '"
      << FixedFormat(s) << "') s\n  end do\n";
  }
  for (const FieldShape& s : kWideFixed) {
    f << "  do k = 1, " << kDoublesPerWideFixed << "\n    read(11) x\n    write(20, '"
      << FixedFormat(s) << "') x\n  end do\n";
  }
  f << "  do k = 1, " << kRows
    << "\n    read(11) t, (v(j), j = 1, 10)\n"
       "    write(20, '(2X,F6.3,*(2X,F9.3))') t, (v(j), j = 1, 10)\n  end do\n";
  f << "  do k = 1, " << kRows
    << "\n    read(11) t, (v(j), j = 1, 50)\n"
       "    write(20, '(2X,F6.3,50(F8.3))') t, (v(j), j = 1, 50)\n  end do\n";
  f << "  open(12, file='ints.bin', access='stream', form='unformatted', status='old')\n";
  for (int w : kIntegerWidths) {
    f << "  do k = 1, " << kIntegersPerWidth << "\n    read(12) i\n    write(20, '(I" << w
      << ")') i\n  end do\n";
  }
  f << "  open(13, file='texts.txt', status='old')\n";
  // The length stands in front of each text because Fortran pads what it reads with blanks;
  // text(1:n) restores the exact length, trailing blanks included.
  for (int w : kTextWidths) {
    f << "  do k = 1, " << kTextsPerWidth
      << "\n    read(13, '(I3,A)') n, text\n    write(20, '(A" << w << ")') text(1:n)\n  end do\n";
  }
  f << "  open(14, file='list.bin', access='stream', form='unformatted', status='old')\n"
       "  open(21, file='list.out', status='replace')\n";
  f << "  do k = 1, " << kListReals << "\n    read(14) x\n    write(21, *) x\n  end do\n";
  f << "  do k = 1, " << kListIntegers << "\n    read(14) i\n    write(21, *) i\n  end do\n";
  f << "  do k = 1, " << kListMixed
    << "\n    read(14) i, x\n    write(21, *) 'AXIT(', i, ') = ', x\n  end do\n";
  // Each record is read with the format on the matching line of read_formats.txt. The items are
  // preset to -7777 on both sides, and the reals are written as bit patterns in hexadecimal so
  // that no output rounding can hide a difference.
  f << "  open(15, file='reads.txt', status='old', blank='null')\n"
       "  open(16, file='read_formats.txt', status='old')\n"
       "  open(22, file='reads.out', status='replace')\n"
       "  do k = 1, "
    << kReads
    << "\n    read(16, '(A)') fmt\n"
       "    i = -7777\n    x = -7777\n    y = -7777\n"
       "    read(15, fmt, iostat=ios) i, x, y\n"
       "    write(22, '(I6,1X,I11,1X,Z16.16,1X,Z16.16)') ios, i, transfer(x, 1_8), "
       "transfer(y, 1_8)\n"
       "  end do\n";
  f << "end program differential\n";
  return f.str();
}

// Sixteen upper-case digits with leading zeros, the same picture that Z16.16 gives. A float
// argument is widened first, so its label shows the bits of the double of equal value.
std::string Hex(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llX", static_cast<unsigned long long>(bits));
  return buffer;
}

// Everything the two sides produce, generated and run once for all tests.
struct DifferentialRun {
  // Not empty when the tests cannot run; SetUp then skips each of them with this text.
  std::string skip_reason;
  std::string fortran_fixed, fortran_list, fortran_reads;
  std::string ours_fixed, ours_list;
  // Entry i describes line i of the output, so one entry must be added for each record written.
  std::vector<std::string> what_fixed, what_list;  // the input of each line
  // The same text as reads.txt, kept in memory because the folder is gone by the time the tests
  // run.
  std::string reads_input;
  std::vector<int> read_format;
};

// Owned by the fixture: allocated in SetUpTestSuite and deleted in TearDownTestSuite. Both are
// static, so the run cannot be an ordinary member of the per-test object.
DifferentialRun* the_run = nullptr;

class GfortranDifferential : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    the_run = new DifferentialRun;
    DifferentialRun& run = *the_run;
    if (!GfortranAvailable()) {
      run.skip_reason = "gfortran is not on PATH";
      return;
    }
    // The process id keeps test processes that run side by side out of each other's files.
    const fs::path dir =
        fs::temp_directory_path() / ("kirvo_gfortran_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A fixed seed makes a mismatch repeatable. All groups share the sequence, so adding or
    // removing a draw changes the values of everything generated after it.
    std::mt19937_64 rng(20240611);

    MemoryUnit fixed_unit, list_unit;
    {
      // The stream lives in its own block, whose end flushes and closes the file; the Fortran
      // program would otherwise miss the last buffered bytes.
      std::ofstream reals(dir / "reals.bin", std::ios::binary);
      for (const FieldShape& shape : kFixed) {
        const std::string format = FixedFormat(shape);
        const Format& compiled = CompileFormat(format);
        FixedValues values(shape, rng);
        for (int k = 0; k < kDoublesPerFixed; ++k) {
          const double x = values.Next();
          // Three steps belong together for each value: the raw bytes for Fortran, our record, and
          // the label. Leaving one out shifts every later comparison.
          PutRaw(reals, x);
          WriteRecord(fixed_unit, compiled, {x});
          run.what_fixed.push_back(format + " of double " + Hex(x));
        }
        for (int k = 0; k < kFloatsPerFixed; ++k) {
          float s = static_cast<float>(values.Next());
          // A double beyond the range of float becomes infinite when narrowed, and non-finite
          // values are not compared.
          if (!std::isfinite(s)) s = 0.0f;
          PutRaw(reals, s);
          WriteRecord(fixed_unit, compiled, {s});
          run.what_fixed.push_back(format + " of float " + Hex(s));
        }
      }
      for (const FieldShape& shape : kWideFixed) {
        const std::string format = FixedFormat(shape);
        FixedValues values(shape, rng);
        for (int k = 0; k < kDoublesPerWideFixed; ++k) {
          const double x = values.Next();
          PutRaw(reals, x);
          WriteRecord(fixed_unit, format, {x});
          run.what_fixed.push_back(format + " of double " + Hex(x));
        }
      }
      FixedValues t_values({6, 3}, rng), wide({9, 3}, rng), narrow({8, 3}, rng);
      // Sized for the longer row of 1 + 50 items; the first kind of row uses 11 of them, which is
      // why a span of that length is passed.
      std::vector<OutItem> row(51, OutItem(0.0));
      const Format& result_row = CompileFormat("(2X,F6.3,*(2X,F9.3))");
      for (int k = 0; k < kRows; ++k) {
        for (int j = 0; j < 11; ++j) {
          row[j] = j == 0 ? t_values.Next() : wide.Next();
          PutRaw(reals, row[j].real);
        }
        // The unlimited group repeats for as many values as there are, so all eleven items go into
        // one record.
        WriteRecord(fixed_unit, result_row, std::span<const OutItem>(row.data(), 11));
        run.what_fixed.push_back("result-file row " + std::to_string(k + 1));
      }
      const Format& report_row = CompileFormat("(2X,F6.3,50(F8.3))");
      for (int k = 0; k < kRows; ++k) {
        for (int j = 0; j < 51; ++j) {
          row[j] = j == 0 ? t_values.Next() : narrow.Next();
          PutRaw(reals, row[j].real);
        }
        WriteRecord(fixed_unit, report_row, std::span<const OutItem>(row.data(), 51));
        run.what_fixed.push_back("report row " + std::to_string(k + 1));
      }
    }
    {
      std::ofstream ints(dir / "ints.bin", std::ios::binary);
      for (int w : kIntegerWidths) {
        const std::string format = "(I" + std::to_string(w) + ")";
        for (int k = 0; k < kIntegersPerWidth; ++k) {
          const std::int32_t v = IntegerValue(w, rng);
          PutRaw(ints, v);
          WriteRecord(fixed_unit, format, {v});
          run.what_fixed.push_back(format + " of " + std::to_string(v));
        }
      }
    }
    {
      std::ofstream texts(dir / "texts.txt", std::ios::binary);
      for (int w : kTextWidths) {
        const std::string format = "(A" + std::to_string(w) + ")";
        for (int k = 0; k < kTextsPerWidth; ++k) {
          // Up to 85 characters, longer than the widest descriptor. About a quarter are blanks and
          // the rest are the printable characters 33 to 126.
          std::string text(rng() % 86, ' ');
          for (char& c : text) c = static_cast<char>(rng() % 4 == 0 ? ' ' : 33 + rng() % 94);
          // Three digits and the terminating null, matching the I3 with which Fortran reads the
          // length.
          char count[4];
          std::snprintf(count, sizeof count, "%3zu", text.size());
          texts << count << text << "\n";
          WriteRecord(fixed_unit, format, {std::string_view(text)});
          run.what_fixed.push_back(format + " of '" + text + "'");
        }
      }
    }
    {
      std::ofstream list(dir / "list.bin", std::ios::binary);
      for (int k = 0; k < kListReals; ++k) {
        const double x = ListRealValue(rng);
        PutRaw(list, x);
        WriteListDirected(list_unit, {x});
        run.what_list.push_back("list-directed double " + Hex(x));
      }
      for (int k = 0; k < kListIntegers; ++k) {
        const std::int32_t v = IntegerValue(1 + static_cast<int>(rng() % 10), rng);
        PutRaw(list, v);
        WriteListDirected(list_unit, {v});
        run.what_list.push_back("list-directed integer " + std::to_string(v));
      }
      for (int k = 0; k < kListMixed; ++k) {
        const std::int32_t v = IntegerValue(1 + static_cast<int>(rng() % 10), rng);
        const double x = ListRealValue(rng);
        PutRaw(list, v);
        PutRaw(list, x);
        // The four items of one call form one record, like the single write statement on the
        // Fortran side.
        WriteListDirected(list_unit, {"AXIT(", v, ") = ", x});
        run.what_list.push_back("list-directed AXIT line " + std::to_string(v) + " " + Hex(x));
      }
    }
    {
      std::ofstream reads(dir / "reads.txt", std::ios::binary);
      std::ofstream formats(dir / "read_formats.txt", std::ios::binary);
      for (int k = 0; k < kReads; ++k) {
        const int which = static_cast<int>(rng() % 4);
        const ReadRecordShape& r = kReadShapes[which];
        std::string record;
        PlaceField(record, NumericField(false, r.integer_width, rng), r.integer_width, rng);
        PlaceField(record, NumericField(true, r.x.width, rng), r.x.width, rng);
        PlaceField(record, NumericField(true, r.y.width, rng), r.y.width, rng);
        // Text behind the last field belongs to no descriptor, and both readers have to leave it
        // alone.
        if (rng() % 4 == 0) record += "  tail 1.5,x";
        // Cutting the trailing blanks can make the record shorter than its format; the missing
        // columns then count as blanks. An all-blank record becomes empty, since npos + 1 is 0.
        if (rng() % 4 == 0) record.erase(record.find_last_not_of(' ') + 1);  // short record
        reads << record << "\n";
        formats << ReadFormat(r) << "\n";
        run.reads_input += record + "\n";
        run.read_format.push_back(which);
      }
    }

    // The temporary stream is destroyed at the end of this statement, so the source is complete on
    // disk before the compiler starts.
    std::ofstream(dir / "differential.f90") << FortranProgram();
    const std::string command = "cd '" + dir.string() +
                                "' && gfortran -O0 differential.f90 -o differential > build.log "
                                "2>&1 && ./differential > run.log 2>&1";
    if (std::system(command.c_str()) != 0) {
      run.skip_reason.clear();
      // The logs are quoted here because the folder that holds them is removed a few lines below.
      ADD_FAILURE() << "the Fortran side failed:\n"
                    << ReadFile(dir / "build.log") << ReadFile(dir / "run.log");
    }
    run.fortran_fixed = ReadFile(dir / "fixed.out");
    run.fortran_list = ReadFile(dir / "list.out");
    run.fortran_reads = ReadFile(dir / "reads.out");
    run.ours_fixed = fixed_unit.output();
    run.ours_list = list_unit.output();
    fs::remove_all(dir);
  }

  static void TearDownTestSuite() {
    delete the_run;
    the_run = nullptr;
  }

  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so no test compares empty results when
    // the compiler is absent.
    if (!the_run->skip_reason.empty()) GTEST_SKIP() << the_run->skip_reason;
  }

  // Compares our CR LF records with Fortran's LF lines, one by one.
  static void CompareLines(const std::string& ours, const std::string& fortran,
                           const std::vector<std::string>& what) {
    const std::vector<std::string> a = Lines(ours, "\r\n");
    const std::vector<std::string> b = Lines(fortran, "\n");
    // Both counts are checked first, since the loop indexes all three lists with one i. A record
    // lost on either side would also make every line after it look wrong.
    ASSERT_EQ(a.size(), what.size());
    ASSERT_EQ(b.size(), what.size()) << "Fortran wrote a different number of records";
    int mismatches = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      // The counter goes up only when the lines differ. The first ten mismatches are printed in
      // full, and the total is reported at the end.
      if (a[i] != b[i] && ++mismatches <= 10) {
        ADD_FAILURE() << what[i] << "\n  ours:     '" << a[i] << "'\n  gfortran: '" << b[i]
                      << "'";
      }
    }
    EXPECT_EQ(mismatches, 0) << "of " << a.size() << " records";
  }
};

TEST_F(GfortranDifferential, FixedIntegerAndTextFieldsAgreeByteForByte) {
  CompareLines(the_run->ours_fixed, the_run->fortran_fixed, the_run->what_fixed);
}

TEST_F(GfortranDifferential, ListDirectedRecordsAgreeByteForByte) {
  CompareLines(the_run->ours_list, the_run->fortran_list, the_run->what_list);
}

TEST_F(GfortranDifferential, NumericFieldsReadToTheSameBits) {
  const std::vector<std::string> fortran = Lines(the_run->fortran_reads, "\n");
  ASSERT_EQ(fortran.size(), static_cast<std::size_t>(kReads));
  const std::vector<std::string> records = Lines(the_run->reads_input, "\n");
  MemoryUnit unit("reads", the_run->reads_input);
  std::vector<std::string> formats;
  for (const ReadRecordShape& shape : kReadShapes) formats.push_back(ReadFormat(shape));
  int mismatches = 0;
  for (int k = 0; k < kReads; ++k) {
    // The same preset as on the Fortran side, so an item that neither reader stores still compares
    // equal.
    std::int32_t i = -7777;
    double x = -7777, y = -7777;
    int status = 0;
    try {
      ReadRecord(unit, formats[the_run->read_format[k]], {i, x, y});
    } catch (const IoFailure&) {
      status = 1;
    }
    char ours[80];
    // Follows the Fortran format (I6,1X,I11,1X,Z16.16,1X,Z16.16): 6 + 1 + 11 + 1 + 16 + 1 + 16 =
    // 52 characters, well inside the buffer. Comparing the bits also tells -0 from 0, which ==
    // would not.
    std::snprintf(ours, sizeof ours, "%6d %11d %s %s", status, i, Hex(x).c_str(), Hex(y).c_str());
    if (ours != fortran[k] && ++mismatches <= 10) {
      ADD_FAILURE() << formats[the_run->read_format[k]] << " of '" << records[k]
                    << "'\n  ours:     " << ours << "\n  gfortran: " << fortran[k];
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << kReads << " records";
}

}  // namespace
}  // namespace kirvo
