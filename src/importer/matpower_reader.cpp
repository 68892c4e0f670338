#include "importer/matpower_reader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "importer/import_error.h"

namespace kirvo {
namespace {

class Scanner {
 public:
  Scanner(std::string_view text, const std::string& file) : text_(text), file_(file) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  long line() const { return line_; }
  long column() const { return static_cast<long>(pos_ - line_start_) + 1; }

  void Advance() {
    if (AtEnd()) return;
    if (text_[pos_] == '\n') {
      ++line_;
      line_start_ = pos_ + 1;
    }
    ++pos_;
  }

  // Skips blanks, tabs, carriage returns, comments and continuations; stops
  // at a line end (which ends a statement or a matrix row) unless
  // newlines is true.
  void SkipSpace(bool newlines) {
    while (!AtEnd()) {
      const char c = Peek();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        Advance();
      } else if (c == '%' || c == '#') {
        while (!AtEnd() && Peek() != '\n') Advance();
      } else if (c == '.' && Peek(1) == '.' && Peek(2) == '.') {
        // A continuation: the rest of the line and its end are skipped.
        while (!AtEnd() && Peek() != '\n') Advance();
        Advance();
      } else if (c == '\n' && newlines) {
        Advance();
      } else {
        return;
      }
    }
  }

  std::string Identifier() {
    std::string name;
    while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_' ||
                        Peek() == '.')) {
      if (Peek() == '.' && Peek(1) == '.' && Peek(2) == '.') break;
      name += Peek();
      Advance();
    }
    return name;
  }

  // A number token: everything up to a separator.  Inf and NaN are
  // refused unless may_be_infinite, which lets through the infinities
  // (and, where the column is one of none read, NaN too).
  double Number(bool may_be_infinite = false, bool may_be_nan = false) {
    const long at_line = line_, at_column = column();
    std::string token;
    while (!AtEnd()) {
      const char c = Peek();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == ']' ||
          c == '%' || c == '#')
        break;
      if (c == '.' && Peek(1) == '.' && Peek(2) == '.') break;
      token += c;
      Advance();
    }
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    if (token.empty() || end != token.c_str() + token.size()) {
      Fail(at_line, at_column, "'" + token + "' no es un numero");
    }
    if ((std::isnan(value) && !may_be_nan) || (std::isinf(value) && !may_be_infinite)) {
      Fail(at_line, at_column, "valor no finito '" + token + "'");
    }
    return value;
  }

  // Skips the value of a field that is not read: up to the ';' or the line
  // end that ends the statement outside brackets, braces and quotes.
  void SkipValue() {
    int depth = 0;
    while (!AtEnd()) {
      SkipSpace(depth > 0);
      if (AtEnd()) break;
      const char c = Peek();
      if (depth == 0 && (c == ';' || c == '\n')) return;
      if (c == '[' || c == '{' || c == '(') ++depth;
      if ((c == ']' || c == '}' || c == ')') && depth > 0) --depth;
      if (c == '\'' || c == '"') {
        Advance();
        while (!AtEnd() && Peek() != c && Peek() != '\n') Advance();
      }
      Advance();
    }
  }

  [[noreturn]] void Fail(long line, long column, const std::string& what) const {
    FailAt(file_, line, column, what);
  }
  [[noreturn]] void Fail(const std::string& what) const { Fail(line_, column(), what); }

 private:
  std::string_view text_;
  const std::string& file_;
  std::size_t pos_ = 0;
  long line_ = 1;
  std::size_t line_start_ = 0;
};

// Whether column c (1-based) of mpc.FIELD may hold an infinity: the limits
// MATPOWER writes as Inf where there is none (QMAX, QMIN, PMAX, PMIN; RATE_A
// to RATE_C, ANGMIN, ANGMAX; VMAX, VMIN) and the columns that are not read.
bool MayBeInfinite(const std::string& field, std::size_t c) {
  if (field == "bus") return c == 7 || c >= 11;
  if (field == "gen") return c == 4 || c == 5 || c >= 9;
  return (c >= 6 && c <= 8) || c >= 12;
}

// Whether column c of mpc.FIELD is read at all (its NaN is then refused).
bool IsRead(const std::string& field, std::size_t c) {
  if (field == "bus") return c <= 10 && c != 7;
  if (field == "gen") return c <= 9;
  return c <= 5 || (c >= 9 && c <= 11);
}

// "[ rows ]" after the '='.  A row shorter than columns is refused on its
// own line, before the rows are compared with the first one, so that a
// short first row is not blamed on the row after it.
MatpowerMatrix ReadMatrix(Scanner& in, long statement_line, const std::string& field,
                          std::size_t columns) {
  MatpowerMatrix matrix;
  matrix.line = statement_line;
  if (in.Peek() != '[') in.Fail("se esperaba '[' al comienzo de la matriz");
  in.Advance();
  MatpowerRow row;
  auto end_row = [&]() {
    if (!row.values.empty()) {
      if (row.values.size() < columns) {
        in.Fail(row.line, 0,
                "mpc." + field + ": fila de " + std::to_string(row.values.size()) +
                    " columnas, se requieren al menos " + std::to_string(columns));
      }
      if (!matrix.rows.empty() && row.values.size() != matrix.rows.front().values.size()) {
        in.Fail(row.line, 0,
                "fila de " + std::to_string(row.values.size()) + " columnas; la primera tiene " +
                    std::to_string(matrix.rows.front().values.size()));
      }
      matrix.rows.push_back(row);
    }
    row = MatpowerRow{};
  };
  for (;;) {
    in.SkipSpace(false);
    if (in.AtEnd()) in.Fail(statement_line, 0, "matriz sin ']' de cierre");
    const char c = in.Peek();
    if (c == ']') {
      in.Advance();
      end_row();
      return matrix;
    }
    if (c == ';' || c == '\n') {
      in.Advance();
      end_row();
      continue;
    }
    if (c == ',') {
      in.Advance();
      continue;
    }
    if (row.values.empty()) row.line = in.line();
    const std::size_t column = row.values.size() + 1;
    row.values.push_back(in.Number(MayBeInfinite(field, column), !IsRead(field, column)));
  }
}

void CheckPresent(const MatpowerMatrix& m, const char* field, const std::string& file) {
  if (m.line == 0) FailAt(file, 0, 0, std::string("no es un caso MATPOWER: falta mpc.") + field);
}

}  // namespace

MatpowerCase ReadMatpowerCase(std::string_view text, const std::string& file) {
  MatpowerCase mpc;
  mpc.file = file;
  Scanner in(text, file);
  bool have_base = false;
  std::string version;
  long version_line = 0;
  for (;;) {
    in.SkipSpace(true);
    if (in.AtEnd()) break;
    if (in.Peek() == ';') {
      in.Advance();
      continue;
    }
    const long line = in.line(), column = in.column();
    const std::string name = in.Identifier();
    if (name.empty()) in.Fail("caracter inesperado '" + std::string(1, in.Peek()) + "'");
    if (name == "function") {
      while (!in.AtEnd() && in.Peek() != '\n') in.Advance();
      continue;
    }
    in.SkipSpace(false);
    if (in.Peek() != '=' || name.rfind("mpc.", 0) != 0) {
      // Any other statement is not part of the case data.
      in.SkipValue();
      continue;
    }
    in.Advance();
    in.SkipSpace(false);
    const std::string field = name.substr(4);
    if (field == "bus" || field == "gen" || field == "branch") {
      const std::size_t columns = field == "bus" ? kBusColumns
                                  : field == "gen" ? kGenColumns
                                                   : kBranchColumns;
      MatpowerMatrix m = ReadMatrix(in, line, field, columns);
      (field == "bus" ? mpc.bus : field == "gen" ? mpc.gen : mpc.branch) = std::move(m);
    } else if (field == "baseMVA") {
      mpc.base_mva = in.Number();
      have_base = true;
      if (mpc.base_mva <= 0) FailAt(file, line, column, "mpc.baseMVA debe ser positivo");
    } else if (field == "version") {
      version_line = line;
      const char quote = in.Peek();
      if (quote == '\'' || quote == '"') {
        in.Advance();
        while (!in.AtEnd() && in.Peek() != quote && in.Peek() != '\n') {
          version += in.Peek();
          in.Advance();
        }
        in.Advance();
      } else {
        in.SkipValue();
      }
    } else {
      in.SkipValue();
    }
  }
  if (version_line == 0 && !have_base) {
    FailAt(file, 0, 0, "no es un caso MATPOWER (no hay mpc.version ni mpc.baseMVA)");
  }
  if (version != "2") {
    FailAt(file, version_line, 0,
           version_line == 0 ? "falta mpc.version = '2'"
                             : "version '" + version + "' del formato: solo se lee la version 2");
  }
  if (!have_base) FailAt(file, 0, 0, "no es un caso MATPOWER: falta mpc.baseMVA");
  CheckPresent(mpc.bus, "bus", file);
  CheckPresent(mpc.gen, "gen", file);
  CheckPresent(mpc.branch, "branch", file);

  // The title: the text of the first comment line (MATPOWER's H1 line).
  std::size_t at = text.find('%');
  if (at != std::string_view::npos) {
    std::size_t end = text.find('\n', at);
    std::string_view line = text.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    mpc.title = std::string(line);
  }
  return mpc;
}

}  // namespace kirvo
