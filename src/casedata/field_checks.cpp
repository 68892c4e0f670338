/*
 * Tests values already read from a record and, at the first one that fails, builds a single
 * refusal text from place, field name, value and complaint. The checks return nothing: coming back
 * from one means that the value passed.
 */
#include "casedata/field_checks.h"

#include <cmath>

#include "casedata/complex.h"
#include "casedata/refusal_text.h"

namespace kirvo {

namespace {

[[noreturn]] void Refuse(const StudyUnits& units, const std::string& place, std::string_view name,
                         double value, std::string_view complaint) {
  std::string text = place;
  text += ": ";
  text.append(name);
  text += " = ";
  text += RefusalValue(value);
  text.append(complaint);
  RefuseCase(units, text);
}

}  // namespace

void RefuseNonFiniteFields(const StudyUnits& units, const std::string& place,
                           std::initializer_list<RecordField> fields) {
  for (const RecordField& field : fields) {
    if (!std::isfinite(field.value)) Refuse(units, place, field.name, field.value, "");
  }
}

void RefuseNonPositiveFrequency(const StudyUnits& units, const std::string& place, double f) {
  // Written as a negated comparison so that a NaN, for which f > 0.0 is false, is refused too.
  if (!(f > 0.0)) Refuse(units, place, "F", f, " (LA FRECUENCIA DEBE SER POSITIVA)");
}

void RefuseDegenerateInertia(const StudyUnits& units, const std::string& place, double h,
                             double f) {
  // The same quotient as the machine's inertia coefficient.
  const double m = h / (f * kPi);
  // H = 5 with F = 50 gives about 0.0318 and passes; isnormal turns away zero, subnormal, infinite
  // and NaN quotients, and the sign test the negative ones.
  if (m > 0.0 && std::isnormal(m)) return;
  Refuse(units, place, "H", h,
         " (M = H / (PI F) = " + RefusalValue(m) + " NO ES UN NUMERO POSITIVO NORMAL)");
}

}  // namespace kirvo
