#include "app/frmMain.h"

#include "files/format/CsvFormat.h"
#include "files/format/TabFormat.h"
#include "platform/core/ProgramError.h"
#include "platform/core/TextCodec.h"
#include "platform/grid/FlexGrid.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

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

// A file or folder that nobody may write to is read-only for us too, even for
// a user (root) whom the system would let through.
bool isReadOnly(const QFileInfo &info)
{
    constexpr QFileDevice::Permissions anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup
        | QFileDevice::WriteOther;
    return !info.isWritable() || !(info.permissions() & anyWrite);
}

// Writes the whole file beside the target and renames it over the old one
// only when every byte is down, so a failed save leaves the old file as it was.
void writeContactFile(const QString &path, const QString &text)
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

// Handles of the contact rows, no cell copied.
std::vector<PackedRow> contactRows(const FlexGrid &grid)
{
    std::vector<PackedRow> rows;
    rows.reserve(size_t(std::max(0, grid.Rows() - 1)));
    for (int r = 1; r < grid.Rows(); ++r)
        rows.push_back(grid.bodyRow(r));
    return rows;
}

// The grid holds only the header row afterwards, then the parsed rows; a read
// that ended inside a record keeps what it read and fails.
void fillGrid(FlexGrid &grid, ParsedRows parsed)
{
    grid.setRows(1);
    grid.appendPackedRows(std::move(parsed.rows), 1);
    if (!parsed.complete)
        throw ProgramError(ProgramError::FileError);
}

} // namespace

void frmMain::ReadTabRows(const QString &path)
{
    const QString text = readContactText(path);
    fillGrid(*MSFlexGrid1, readTab(text, MSFlexGrid1->Cols() - 1));
}

void frmMain::ReadCsvRows(const QString &path)
{
    const QString text = readContactText(path);
    fillGrid(*MSFlexGrid1, readCsv(text, MSFlexGrid1->Cols() - 1));
}

void frmMain::WriteTabRows(const QString &path)
{
    writeContactFile(path, writeTab(contactRows(*MSFlexGrid1), MSFlexGrid1->Cols() - 1));
}

void frmMain::WriteCsvRows(const QString &path)
{
    writeContactFile(path, writeCsv(contactRows(*MSFlexGrid1), MSFlexGrid1->Cols() - 1));
}
