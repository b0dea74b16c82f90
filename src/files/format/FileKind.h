#pragma once

#include <QString>

// The kind of a contact file, decided by its name alone; the content is never
// looked at.
enum class FileKind { None, Tab, Csv };

// "*.tab" is tested first, then "*.csv"; the ending must match exactly, case
// included: x.csv.tab is Tab, LIST.CSV and list.Tab are None. Works on a bare
// name as well as on a full path.
FileKind fileKindOf(const QString &name);
