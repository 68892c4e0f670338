// The walk of a parsed format, shared by reading and writing.
//
// WalkFormat goes through the elements from the left, repeating groups and
// descriptors, and hands each step to an actor:
//   bool ItemsLeft()                 whether another item waits
//   void Data(const FormatElement&)  one I, F or A with the next item
//   void Blanks(int n)               nX
//   void Literal(std::string_view)   a literal or Hollerith text
//   void RecordEnd()                 a '/', or the record end of reversion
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
      case EditKind::kReal:
      case EditKind::kText:
        for (int r = 0; r < e->repeat; ++r) {
          if (!actor.ItemsLeft()) return keep_open;
          actor.Data(*e);
          keep_open = false;
        }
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
