// The walk of a parsed format, shared by reading and writing.
//
// WalkFormat goes through the elements from the left, repeating groups and
// descriptors, and hands each step to an actor:
//   bool ItemsLeft()                 whether another item waits
//   void Data<kind>(const FormatElement&)
//                                    one I, F or A (kind) with the next item
//   void Blanks(int n)               nX
//   void Literal(std::string_view)   a literal or Hollerith text
//   void RecordEnd()                 a '/', or the record end of reversion
// An actor may also offer
//   bool FieldRun(std::string_view lead, const FormatElement& data, int passes)
// for a group marked field_run: passes (or, for kUnlimited, at least one and
// then as long as items remain) of the lead text and data.repeat fields,
// returning false when the items ran out inside a pass.  The walk then
// skips the body, with the same records as when it walks it.
// It stops at the first data descriptor met when no item is left, or at
// the final right parenthesis when no item is left there.  When items
// remain at the final right parenthesis, the record is ended and the walk
// resumes at the format's reversion point (Format::reversion_index).  An
// unlimited group *( ... ) repeats while items remain.
//
// Returns true when the last element acted on was '$' (the caller then
// leaves the last record open).  Throws IoFailure if items remain but the
// list they would loop over has no data descriptor.
#ifndef KIRVO_RECORDIO_FORMAT_WALK_H_
#define KIRVO_RECORDIO_FORMAT_WALK_H_

#include <string>

#include "recordio/format.h"
#include "recordio/io_failure.h"

namespace kirvo {

[[noreturn]] inline void FailNoDataDescriptor(const Format& format) {
  throw IoFailure("format", 0, "Items remain but the format repeats no I, F or A descriptor",
                  "'" + format.text() + "'");
}

// The repeats of one data descriptor; false when the items ran out first.
template <EditKind kind, class Actor>
bool DataRun(const FormatElement& e, Actor& actor, bool& keep_open) {
  for (int r = 0; r < e.repeat; ++r) {
    if (!actor.ItemsLeft()) return false;
    actor.template Data<kind>(e);
    keep_open = false;
  }
  return true;
}

template <class Actor>
bool WalkFormat(const Format& format, Actor& actor) {
  const FormatElement* const first = format.elements().data();
  const FormatElement* const last = first + format.elements().size();
  struct Frame {
    const FormatElement* begin;
    int left;  // passes left, counting the current one; kUnlimited
  };
  Frame frames[kMaxGroupDepth];
  int depth = 0;
  bool keep_open = false;
  const FormatElement* e = first;
  for (;;) {
    if (e == last) {
      if (!actor.ItemsLeft()) return keep_open;
      if (!format.reversion_has_data()) FailNoDataDescriptor(format);
      actor.RecordEnd();
      keep_open = false;
      e = first + format.reversion_index();
      depth = 0;
      continue;
    }
    switch (e->kind) {
      case EditKind::kGroupBegin:
        if constexpr (requires { actor.FieldRun(e->run_lead, *e, e->repeat); }) {
          if (e->field_run) {
            const bool acts = !e->run_lead.empty() || actor.ItemsLeft();
            const bool completed = actor.FieldRun(e->run_lead, first[e->partner - 1], e->repeat);
            if (acts) keep_open = false;
            if (!completed) return keep_open;
            e = first + e->partner + 1;
            break;
          }
        }
        frames[depth++] = Frame{e, e->repeat};
        ++e;
        break;
      case EditKind::kGroupEnd: {
        Frame& frame = frames[depth - 1];
        bool again;
        if (frame.left == kUnlimited) {
          again = actor.ItemsLeft();
          if (again && !e->group_has_data) FailNoDataDescriptor(format);
        } else {
          again = --frame.left > 0;
        }
        if (again) {
          e = frame.begin + 1;
        } else {
          --depth;
          ++e;
        }
        break;
      }
      case EditKind::kInteger:
        if (!DataRun<EditKind::kInteger>(*e, actor, keep_open)) return keep_open;
        ++e;
        break;
      case EditKind::kReal:
        if (!DataRun<EditKind::kReal>(*e, actor, keep_open)) return keep_open;
        ++e;
        break;
      case EditKind::kText:
        if (!DataRun<EditKind::kText>(*e, actor, keep_open)) return keep_open;
        ++e;
        break;
      case EditKind::kBlanks:
        actor.Blanks(e->width);
        keep_open = false;
        ++e;
        break;
      case EditKind::kLiteral:
        actor.Literal(e->literal);
        keep_open = false;
        ++e;
        break;
      case EditKind::kRecordEnd:
        for (int r = 0; r < e->repeat; ++r) actor.RecordEnd();
        keep_open = false;
        ++e;
        break;
      case EditKind::kKeepOpen:
        keep_open = true;
        ++e;
        break;
    }
  }
}

}  // namespace kirvo

#endif  // KIRVO_RECORDIO_FORMAT_WALK_H_
