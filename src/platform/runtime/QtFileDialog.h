#pragma once

#include "platform/runtime/Runtime.h"

#include <QStringList>

class QWidget;

// The forms' filter "caption|patterns|caption|patterns" as Qt's name filters,
// one per pair: "caption (*.a *.b)". A caption that already ends with its own
// patterns in parentheses ("逗号分隔格式(推荐)(*.csv)") is kept as it is, so
// they do not show twice.
QStringList qtNameFilters(const QString &filter);

// Shows the Open or Save dialog modally over `parent`, with sizes and dates
// in Chinese. Neither requires the file to exist; Save asks (Qt's own
// question) before replacing an existing file other than
// request.replaceWithoutAsking. Returns the absolute path and the 1-based filter chosen, or an empty
// name when cancelled.
FileDialogAnswer showFileDialog(QWidget *parent, const FileDialogRequest &request);
