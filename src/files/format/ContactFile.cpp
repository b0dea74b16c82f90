#include "files/format/ContactFile.h"

#include "files/format/CsvFormat.h"
#include "files/format/TabFormat.h"
#include "platform/core/ProgramError.h"
#include "platform/core/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A file or folder that nobody may write to is read-only for us too, even for
// a user (root) whom the system would let through.
bool isReadOnly(const QFileInfo &info)
{
    constexpr QFileDevice::Permissions kAnyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup
        | QFileDevice::WriteOther;
    return !info.isWritable() || !(info.permissions() & kAnyWrite);
}

} // namespace

QString readContactText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ProgramError(ProgramError::FileError, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ProgramError(ProgramError::FileError, file.errorString());
    return decodeContactFile(bytes);
}

void writeContactText(const QString &path, const QString &text)
{
    const QFileInfo target(path);
    if (target.exists() && (!target.isFile() || isReadOnly(target)))
        throw ProgramError(ProgramError::FileError, path);
    if (isReadOnly(QFileInfo(target.absolutePath())))
        throw ProgramError(ProgramError::FileError, path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ProgramError(ProgramError::FileError, file.errorString());
    const QByteArray bytes = encodeContactFile(text);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw ProgramError(ProgramError::FileError, file.errorString());
}

ParsedRows readTabFile(const QString &path, int fieldsPerRecord)
{
    return readTab(readContactText(path), fieldsPerRecord);
}

ParsedRows readCsvFile(const QString &path, int fieldsPerRecord)
{
    return readCsv(readContactText(path), fieldsPerRecord);
}

void writeTabFile(const QString &path, std::span<const PackedRow> rows, int fieldsPerRecord)
{
    writeContactText(path, writeTab(rows, fieldsPerRecord));
}

void writeCsvFile(const QString &path, std::span<const PackedRow> rows, int fieldsPerRecord)
{
    writeContactText(path, writeCsv(rows, fieldsPerRecord));
}
