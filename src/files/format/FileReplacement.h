#pragma once

#include <QString>
#include <QtGlobal>

class QSaveFile;
struct ContactFileSteps;

// Replacing a file whole, as every save and export does: the target judged
// first, the new file written beside it (QSaveFile), synced and checked, and
// renamed over the old one only once complete.

// The file a save to `path` really replaces (the end of a chain of symbolic
// links, or `path`), once it and its folder have been judged writable: a
// target that is no plain file, or a file or folder nobody may write to,
// throws ProgramError(FileError) with the system's reason.
QString checkedSaveTarget(const QString &path);

// Asks the disk to start writing bytes [from, to) of the open file `fd`
// without waiting for it. Only a hint: the sync of the commit decides.
void startFileWriteback(int fd, qint64 from, qint64 to);

// Commits `file`, which replaces `target`: the replaced file's owner and
// group are kept where the process may, the bytes are synced and a close of
// the file checked, and only then is it renamed over the old one. Any
// failure throws ProgramError(FileError) with the system's reason, and the
// old file stays as it was.
void commitSave(QSaveFile &file, const QString &target);

// The steps a test replaced (setContactFileStepsForTesting).
const ContactFileSteps &contactFileSteps();
