"""The package's exceptions.  Their messages are the program's own (in
Spanish, as `kirvo` prints them); their attributes are what a script reads."""

from __future__ import annotations

from typing import Optional


class KirvoError(Exception):
    """Base of the package's exceptions."""


class CaseError(KirvoError):
    """A case that cannot be read or that the study refuses.

    Attributes:
        file: the case file read ("casos/CASO1.EST" for "casos/CASO1"), or
            NAME.EST for a Case.
        line: the line (record) of the file at fault, or None.
        field: the field at fault, its edit descriptor and columns
            ("F8.4 columns 9-16"), or None.
        value: the offending value as read, or None.
        reason: the runtime's reason of an input failure ("Bad value during
            real read"), or None for a refusal.
        kind: None for an input failure; "refused" when the study refuses
            the case, "aborted" when it aborts the run.
    """

    def __init__(self, message: str, *, file: Optional[str] = None, line: Optional[int] = None,
                 field: Optional[str] = None, value: Optional[str] = None,
                 reason: Optional[str] = None, kind: Optional[str] = None) -> None:
        super().__init__(message)
        self.message = message
        self.file = file
        self.line = line
        self.field = field
        self.value = value
        self.reason = reason
        self.kind = kind

    def __reduce__(self):
        fields = dict(file=self.file, line=self.line, field=self.field, value=self.value,
                      reason=self.reason, kind=self.kind)
        return (_rebuild_case_error, (self.message, fields))


def _rebuild_case_error(message: str, fields: dict) -> CaseError:
    return CaseError(message, **fields)


class UsageError(KirvoError, ValueError):
    """A call the program would refuse as a bad command line: an argument out
    of range, a bus the case does not have, a contingency list that names an
    unknown link."""

    def __init__(self, message: str) -> None:
        super().__init__(message)
        self.message = message
