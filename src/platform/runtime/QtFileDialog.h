#pragma once

#include "platform/runtime/Runtime.h"

#include <QStringList>

class QWidget;

// The forms' filter "caption|patterns|caption|patterns" as Qt's name filters,
// one per pair: "caption (*.a *.b)". A caption that already ends with its own
// patterns in parentheses ("逗号分隔格式(推荐)(*.csv)") is kept as it is, so
// they do not show twice.
QStringList qtNameFilters(const QString &filter);

// Shows the Open or Save dialog modally over `parent`. Neither requires the
// file to exist and Save never asks before replacing one: the commands decide
// that. Returns the absolute path and the 1-based filter chosen, or an empty
// name when cancelled.
FileDialogAnswer showFileDialog(QWidget *parent, const FileDialogRequest &request);
