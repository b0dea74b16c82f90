#pragma once

#include <QString>

// The kind of a contact file, decided by its name alone; the content is never
// looked at.
enum class FileKind { None, Tab, Csv };

// "*.tab" is tested first, then "*.csv", in any mix of upper and lower case:
// a file dialog's "*.csv" filter lists 通讯录.CSV, so the list must open it.
// x.csv.tab is Tab, LIST.CSV is Csv and list.Tab is Tab. Works on a bare name
// as well as on a full path.
FileKind fileKindOf(const QString &name);
