#include "files/format/ContactTextWriters.h"
#include "BenchSession.h"

#include "files/RecoveryCommands.h"

#include "BenchRuntime.h"
#include "ContactGenerator.h"

#include "app/frmMain.h"
#include "files/format/CsvFormat.h"
#include "files/format/TabFormat.h"
#include "platform/core/TextCodec.h"
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Rows generated and written per step, so that making the files never holds
// a million rows (or their text) at once.
constexpr int kChunk = 10'000;

void fail(const QString &what)
{
    std::fprintf(stderr, "bench_fonaro: %s\n", qPrintable(what));
    std::exit(1);
}

void writeAll(QFile &file, const QByteArray &bytes)
{
    if (file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

} // namespace

std::string sizeLabel(int rows)
{
    if (rows >= 1'000'000 && rows % 1'000'000 == 0)
        return std::to_string(rows / 1'000'000) + "M";
    if (rows >= 1'000 && rows % 1'000 == 0)
        return std::to_string(rows / 1'000) + "k";
    return std::to_string(rows);
}

const char *formatLabel(ContactFormat format)
{
    return format == ContactFormat::Csv ? "csv" : "tab";
}

BenchSession::BenchSession(bool quick)
    : m_sizes(quick ? std::vector<int>{kSmall} : std::vector<int>{kSmall, kLarge})
{
    if (!m_dir.isValid())
        fail(QStringLiteral("no temporary folder: %1").arg(m_dir.errorString()));
    // The window's recovery store lives in the temporary folder: the lists
    // that windows of other runs (or of the user) left are not this run's to
    // be asked about, and this run leaves none behind.
    const QString state = m_dir.filePath(QStringLiteral("state"));
    QDir().mkpath(state);
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
}

BenchSession::~BenchSession()
{
    m_form.reset(); // before the runtime it calls
}

QString BenchSession::key(ContactFormat format, int rows) const
{
    return QStringLiteral("contacts-%1.%2").arg(rows).arg(QLatin1String(formatLabel(format)));
}

QString BenchSession::scratchPath(const QString &name) const
{
    return m_dir.filePath(name);
}

QString BenchSession::filePath(ContactFormat format, int rows)
{
    if (std::find(m_sizes.begin(), m_sizes.end(), rows) == m_sizes.end())
        fail(QStringLiteral("no contact file of %1 rows").arg(rows));
    if (!m_filesWritten)
        writeContactFiles();
    return m_dir.filePath(key(format, rows));
}

qint64 BenchSession::fileSize(ContactFormat format, int rows)
{
    return QFileInfo(filePath(format, rows)).size();
}

// Both sizes come from one generator run: the small list is the first
// 100,000 contacts of the large one. Each chunk is written by the program's
// own writers; a TAB chunk that is not a file's last ends in CR alone, so the
// files hold exactly what saving the whole list would write.
void BenchSession::writeContactFiles()
{
    QElapsedTimer timer;
    timer.start();
    struct Target
    {
        int rows = 0;
        QFile csv;
        QFile tab;
    };
    std::vector<Target> targets(m_sizes.size());
    for (size_t i = 0; i < targets.size(); ++i)
        targets[i].rows = m_sizes[i];
    for (Target &t : targets) {
        t.csv.setFileName(m_dir.filePath(key(ContactFormat::Csv, t.rows)));
        t.tab.setFileName(m_dir.filePath(key(ContactFormat::Tab, t.rows)));
        if (!t.csv.open(QIODevice::WriteOnly) || !t.tab.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot create the contact files in %1").arg(m_dir.path()));
    }

    ContactGenerator generator;
    for (int start = 0; start < largest(); start += kChunk) {
        const std::vector<PackedRow> rows = generator.bodies(kChunk);
        const QByteArray csv = encodeContactFile(writeCsv(rows, kFields));
        QString tab = writeTab(rows, kFields);
        const QByteArray tabLast = encodeContactFile(tab);
        tab.chop(2); // CR LF
        tab.append(u'\r');
        const QByteArray tabInner = encodeContactFile(tab);
        for (Target &t : targets) {
            if (start >= t.rows)
                continue;
            writeAll(t.csv, csv);
            writeAll(t.tab, start + kChunk == t.rows ? tabLast : tabInner);
        }
    }
    m_filesWritten = true;
    std::fprintf(stderr, "bench_fonaro: contact files of up to %d contacts written to %s in %.1f s\n",
                 largest(), qPrintable(m_dir.path()), double(timer.elapsed()) / 1000.0);
}

const QByteArray &BenchSession::fileBytes(ContactFormat format, int rows)
{
    const QString path = filePath(format, rows);
    if (m_bytesKey != path) {
        m_bytes.clear();
        m_bytesKey.clear();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1").arg(path));
        m_bytes = file.readAll();
        m_bytesKey = path;
    }
    return m_bytes;
}

const QString &BenchSession::fileText(ContactFormat format, int rows)
{
    const QString path = filePath(format, rows);
    if (m_textKey != path) {
        m_text.clear();
        m_textKey.clear();
        m_text = decodeContactFile(fileBytes(format, rows));
        m_textKey = path;
    }
    return m_text;
}

qint64 BenchSession::cellTextBytes(int rows)
{
    qint64 units = 0;
    for (int r = 1; r <= rows; ++r)
        units += QString::number(r).size();
    for (const PackedRow &row : contacts(rows))
        units += row.textSize();
    return 2 * units;
}

const std::vector<PackedRow> &BenchSession::contacts(int rows)
{
    auto it = m_contacts.find(rows);
    if (it == m_contacts.end()) {
        ParsedRows parsed = readCsv(fileText(ContactFormat::Csv, rows), kFields);
        if (!parsed.complete || int(parsed.rows.size()) != rows)
            fail(QStringLiteral("the generated %1-row CSV file reads back as %2 rows")
                         .arg(rows)
                         .arg(parsed.rows.size()));
        it = m_contacts.emplace(rows, std::move(parsed.rows)).first;
    }
    return it->second;
}

// Started as the program starts without a file named: Form_Load, whose Open
// dialog the runtime cancels, then shown and made the active window.
frmMain &BenchSession::form()
{
    if (!m_form) {
        m_runtime = std::make_unique<BenchRuntime>();
        m_form = std::make_unique<frmMain>(*m_runtime);
        // The figures are the window's own; what keeping its changes costs
        // has figures of its own.
        m_form->recovery->stopKeeping();
        m_form->Form_Load();
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        settle();
    }
    return *m_form;
}

BenchRuntime &BenchSession::runtime()
{
    form();
    return *m_runtime;
}

FlexGrid &BenchSession::grid()
{
    return *form().MSFlexGrid1;
}

void BenchSession::emptyGrid()
{
    grid().setRows(1);
}

void BenchSession::loadGrid(int rows)
{
    FlexGrid &g = grid();
    g.setRows(1);
    if (rows < kSmall) {
        const std::vector<PackedRow> &all = contacts(kSmall);
        g.appendPackedRows(std::vector<PackedRow>(all.begin(), all.begin() + rows), 1);
    } else {
        g.appendPackedRows(std::vector<PackedRow>(contacts(rows)), 1);
    }
    g.setRow(1);
    g.setCol(1);
    g.setTopRow(1);
    g.setLeftCol(1);
    settle();
}

void BenchSession::settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}
