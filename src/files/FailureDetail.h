#pragma once

#include <QString>

// The detailed text under a file command's failure message: the file's full
// path on the first line, then why it failed as the system or the reader put
// it. The message itself stays the command's own short text.
QString failureDetail(const QString &path, const QString &reason);
// Why a file step failed, from the text of the error it raised; `fallback`
// when the error carries no text of its own (or only the path again).
QString failureReason(const QString &message, const QString &path, const QString &fallback);
