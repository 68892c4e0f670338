// Checks of the numeric fields of a case record, made right after the
// record is read and before anything of it is used: every real field must
// be finite (the field reader accepts "NaN" and "Inf", which would run to a
// report of nonsense), the system frequency must be positive once its
// default is applied, and each machine's inertia coefficient
// M = H / (pi f) must be a positive normal number (a subnormal M makes the
// accelerations overflow at the first step).  A failed check refuses the
// case (RefuseCase) naming the record, its line, the field and its value,
// e.g. "BARRA 2 (LINEA 7 DEL ARCHIVO): V = NAN".
#ifndef KIRVO_CASEDATA_FIELD_CHECKS_H_
#define KIRVO_CASEDATA_FIELD_CHECKS_H_

#include <initializer_list>
#include <string>
#include <string_view>

#include "units/study_units.h"

namespace kirvo {

// A real field of a record and the name it has in the case file.
struct RecordField {
  std::string_view name;
  double value;
};

// Refuses the case at place (see RecordPlace) when a field is not finite;
// the first such field, in the order given, is named.
void RefuseNonFiniteFields(const StudyUnits& units, const std::string& place,
                           std::initializer_list<RecordField> fields);

// Refuses the case at place when the frequency f, after its default, is not
// positive.
void RefuseNonPositiveFrequency(const StudyUnits& units, const std::string& place, double f);

// Refuses the case at place when h / (f * pi), the machine's inertia
// coefficient, is not a positive normal number.
void RefuseDegenerateInertia(const StudyUnits& units, const std::string& place, double h,
                             double f);

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_FIELD_CHECKS_H_
