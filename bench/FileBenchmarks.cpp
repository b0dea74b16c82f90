// Open (file bytes -> grid) and Save (grid -> file) of the main window, their
// stages (decode, parse, append; format, encode), and the floors under them:
// reading and writing the same bytes with QFile and QSaveFile, decoding them
// with iconv(3) and QStringDecoder alone, encoding them with QStringEncoder,
// copying the text. And open + sort + save of the 100k list against Python's
// csv module doing the same.

#include "files/format/ContactTextWriters.h"
#include "BenchSession.h"
#include "Benchmarks.h"
#include "FloorReport.h"

#include "app/frmMain.h"
#include "files/format/CsvFormat.h"
#include "files/format/ParallelRead.h"
#include "files/format/TabFormat.h"
#include "platform/core/ProgramError.h"
#include "platform/core/TextCodec.h"
#include "platform/grid/FlexGrid.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <cstdio>

namespace {

using benchmark::State;

constexpr ContactFormat kFormats[] = {ContactFormat::Csv, ContactFormat::Tab};

std::string name(const char *what, ContactFormat format, int rows)
{
    return std::string(what) + "/" + formatLabel(format) + "/" + sizeLabel(rows);
}

std::string name(const char *what, int rows)
{
    return std::string(what) + "/" + sizeLabel(rows);
}

void perFile(State &state, BenchSession &session, ContactFormat format, int rows)
{
    state.SetBytesProcessed(state.iterations() * session.fileSize(format, rows));
    state.SetItemsProcessed(state.iterations() * rows);
}

ParsedRows parse(ContactFormat format, QStringView text)
{
    return format == ContactFormat::Csv ? readCsv(text, BenchSession::kFields)
                                        : readTab(text, BenchSession::kFields);
}

QString formatText(ContactFormat format, const std::vector<PackedRow> &rows)
{
    return format == ContactFormat::Csv ? writeCsv(rows, BenchSession::kFields)
                                        : writeTab(rows, BenchSession::kFields);
}

// ---- open ------------------------------------------------------------------

void readAllBaseline(State &state, BenchSession &session, ContactFormat format, int rows)
{
    const QString path = session.filePath(format, rows);
    const qint64 expected = session.fileSize(format, rows);
    for (auto _ : state) {
        startCold(state);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the contact file");
            break;
        }
        const QByteArray bytes = file.readAll();
        if (bytes.size() != expected) {
            state.SkipWithError("the contact file read short");
            break;
        }
    }
    perFile(state, session, format, rows);
}

void decoderBaseline(State &state, BenchSession &session, ContactFormat format, int rows)
{
    const QByteArray &bytes = session.fileBytes(format, rows);
    for (auto _ : state) {
        startCold(state);
        QStringDecoder decoder("GB18030");
        const QString text = decoder.decode(bytes);
        benchmark::DoNotOptimize(text.constData());
    }
    perFile(state, session, format, rows);
}

// glibc's converter on the same bytes, into UTF-16 (at most one unit per
// byte). A byte it cannot read becomes U+FFFD, as in the program.
void iconvBaseline(State &state, BenchSession &session, ContactFormat format, int rows)
{
    const QByteArray &bytes = session.fileBytes(format, rows);
    for (auto _ : state) {
        startCold(state);
        iconv_t converter = iconv_open("UTF-16LE", "GB18030");
        if (converter == iconv_t(-1)) {
            state.SkipWithError("iconv has no GB18030 converter");
            break;
        }
        QString text(bytes.size(), Qt::Uninitialized);
        char *in = const_cast<char *>(bytes.constData());
        size_t inLeft = size_t(bytes.size());
        char *out = reinterpret_cast<char *>(text.data());
        size_t outLeft = size_t(text.size()) * 2;
        while (inLeft > 0) {
            if (iconv(converter, &in, &inLeft, &out, &outLeft) != size_t(-1))
                break;
            if (errno != EILSEQ && errno != EINVAL)
                break;
            const char16_t replacement = 0xFFFD;
            std::memcpy(out, &replacement, 2);
            out += 2;
            outLeft -= 2;
            ++in;
            --inLeft;
        }
        iconv_close(converter);
        text.truncate(qsizetype(out - reinterpret_cast<char *>(text.data())) / 2);
        benchmark::DoNotOptimize(text.constData());
    }
    perFile(state, session, format, rows);
}

void copyTextBaseline(State &state, BenchSession &session, ContactFormat format, int rows)
{
    const QString &text = session.fileText(format, rows);
    for (auto _ : state) {
        startCold(state);
        const QString copy(text.constData(), text.size());
        benchmark::DoNotOptimize(copy.constData());
    }
    perFile(state, session, format, rows);
}

void decodeStage(State &state, BenchSession &session, ContactFormat format, int rows)
{
    const QByteArray &bytes = session.fileBytes(format, rows);
    for (auto _ : state) {
        startCold(state);
        const QString text = decodeContactFile(bytes);
        benchmark::DoNotOptimize(text.constData());
    }
    perFile(state, session, format, rows);
}

void parseStage(State &state, BenchSession &session, ContactFormat format, int rows)
{
    const QString &text = session.fileText(format, rows);
    for (auto _ : state) {
        startCold(state);
        ParsedRows parsed = parse(format, text);
        benchmark::DoNotOptimize(parsed.rows.data());
        state.PauseTiming(); // freeing a million rows is no part of parsing
        parsed = {};
        state.ResumeTiming();
    }
    perFile(state, session, format, rows);
}

// The whole read without a window: file to rows, on every core.
void readFileStage(State &state, BenchSession &session, ContactFormat format, int rows)
{
    const QString path = session.filePath(format, rows);
    const FileKind kind = format == ContactFormat::Csv ? FileKind::Csv : FileKind::Tab;
    for (auto _ : state) {
        startCold(state);
        std::vector<PackedRow> parsed = readContactFile(path, kind, BenchSession::kFields);
        benchmark::DoNotOptimize(parsed.data());
        state.PauseTiming();
        if (int(parsed.size()) != rows)
            state.SkipWithError("the contact file read back short");
        parsed = {};
        state.ResumeTiming();
    }
    perFile(state, session, format, rows);
}

void appendStage(State &state, BenchSession &session, int rows)
{
    FlexGrid &grid = session.grid();
    const std::vector<PackedRow> &contacts = session.contacts(rows);
    for (auto _ : state) {
        state.PauseTiming();
        session.emptyGrid();
        std::vector<PackedRow> bodies = contacts;
        returnFreedMemory();
        state.ResumeTiming();
        grid.appendPackedRows(std::move(bodies), 1);
    }
    session.settle();
    state.SetItemsProcessed(state.iterations() * rows);
}

void openFile(State &state, BenchSession &session, ContactFormat format, int rows)
{
    frmMain &form = session.form();
    const QString path = session.filePath(format, rows);
    for (auto _ : state) {
        state.PauseTiming(); // Open empties the grid first; a big one is freed here
        session.emptyGrid();
        returnFreedMemory();
        state.ResumeTiming();
        try {
            if (format == ContactFormat::Csv)
                form.ReadCsvRows(path);
            else
                form.ReadTabRows(path);
        } catch (const ProgramError &) {
            state.SkipWithError("the contact file did not read");
            break;
        }
    }
    session.settle();
    if (form.MSFlexGrid1->Rows() != rows + 1)
        state.SkipWithError("the grid does not hold every contact of the file");
    perFile(state, session, format, rows);
}

// ---- save ------------------------------------------------------------------

void encoderBaseline(State &state, BenchSession &session, ContactFormat format, int rows)
{
    const QString &text = session.fileText(format, rows);
    for (auto _ : state) {
        startCold(state);
        QStringEncoder encoder("GB18030");
        const QByteArray bytes = encoder.encode(text);
        benchmark::DoNotOptimize(bytes.constData());
    }
    perFile(state, session, format, rows);
}

void fileWriteBaseline(State &state, BenchSession &session, ContactFormat format, int rows)
{
    const QByteArray &bytes = session.fileBytes(format, rows);
    const QString path = session.scratchPath(QStringLiteral("floor.") + formatLabel(format));
    for (auto _ : state) {
        startCold(state);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the scratch file");
            break;
        }
        file.close();
    }
    perFile(state, session, format, rows);
}

void saveFileBaseline(State &state, BenchSession &session, ContactFormat format, int rows)
{
    const QByteArray &bytes = session.fileBytes(format, rows);
    const QString path = session.scratchPath(QStringLiteral("floor-saved.") + formatLabel(format));
    for (auto _ : state) {
        startCold(state);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
            || !file.commit()) {
            state.SkipWithError("cannot save the scratch file");
            break;
        }
    }
    perFile(state, session, format, rows);
}

void formatStage(State &state, BenchSession &session, ContactFormat fileFormat, int rows)
{
    const std::vector<PackedRow> &contacts = session.contacts(rows);
    for (auto _ : state) {
        startCold(state);
        const QString text = formatText(fileFormat, contacts);
        benchmark::DoNotOptimize(text.constData());
    }
    perFile(state, session, fileFormat, rows);
}

void encodeStage(State &state, BenchSession &session, ContactFormat format, int rows)
{
    const QString &text = session.fileText(format, rows);
    for (auto _ : state) {
        startCold(state);
        const QByteArray bytes = encodeContactFile(text);
        benchmark::DoNotOptimize(bytes.constData());
    }
    perFile(state, session, format, rows);
}

void saveFile(State &state, BenchSession &session, ContactFormat format, int rows)
{
    frmMain &form = session.form();
    session.loadGrid(rows);
    const QString path = session.scratchPath(QStringLiteral("saved.") + formatLabel(format));
    for (auto _ : state) {
        startCold(state);
        try {
            if (format == ContactFormat::Csv)
                form.WriteCsvRows(path);
            else
                form.WriteTabRows(path);
        } catch (const ProgramError &) {
            state.SkipWithError("the contact file did not save");
            break;
        }
    }
    // The generated files claim to hold what a save writes; a save that
    // writes anything else makes both figures meaningless.
    if (QFileInfo(path).size() != session.fileSize(format, rows))
        state.SkipWithError("the saved file differs in size from the generated one");
    perFile(state, session, format, rows);
}

// ---- open + sort + save, and the peer --------------------------------------

// What a user does with a list: open it, sort it by name (column 1), save it.
void openSortSave(State &state, BenchSession &session, int rows)
{
    frmMain &form = session.form();
    FlexGrid &grid = session.grid();
    const QString path = session.filePath(ContactFormat::Csv, rows);
    const QString saved = session.scratchPath(QStringLiteral("sorted.csv"));
    for (auto _ : state) {
        state.PauseTiming();
        session.emptyGrid();
        returnFreedMemory();
        state.ResumeTiming();
        try {
            form.ReadCsvRows(path);
            grid.setRow(1);
            grid.setCol(1);
            grid.setSort(1);
            form.WriteCsvRows(saved);
        } catch (const ProgramError &) {
            state.SkipWithError("the contact file did not open or save");
            break;
        }
    }
    perFile(state, session, ContactFormat::Csv, rows);
}

// bench/peer_csv.py on the same file, timed by the script itself, so that
// starting the interpreter does not count against it.
void pythonPeer(State &state, BenchSession &session, int rows)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        std::printf("Peer/Python: python3 is not installed; the peer is skipped\n");
        state.SkipWithError("python3 is not installed");
        return;
    }
    const QStringList arguments = {QStringLiteral(FONARO_BENCH_PEER_SCRIPT),
                                   session.filePath(ContactFormat::Csv, rows),
                                   session.scratchPath(QStringLiteral("peer-sorted.csv"))};
    for (auto _ : state) {
        QProcess peer;
        peer.start(python, arguments);
        bool ok = false;
        double ms = 0;
        if (peer.waitForFinished(-1) && peer.exitStatus() == QProcess::NormalExit
            && peer.exitCode() == 0)
            ms = QString::fromLatin1(peer.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("the Python peer failed");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
    perFile(state, session, ContactFormat::Csv, rows);
}

template<typename Fn>
void addFileCase(const char *what, ContactFormat format, int rows, BenchSession &session, Fn fn)
{
    wholeList(addBenchmark(name(what, format, rows),
                           [&session, format, rows, fn](State &state) {
                               fn(state, session, format, rows);
                           }),
              rows);
}

} // namespace

void registerFileBenchmarks(BenchSession &session, FloorReport &report)
{
    for (const int rows : session.sizes()) {
        for (const ContactFormat format : kFormats) {
            addFileCase("Baseline/ReadAll", format, rows, session, readAllBaseline);
            addFileCase("Baseline/QStringDecoder", format, rows, session, decoderBaseline);
            addFileCase("Baseline/Iconv", format, rows, session, iconvBaseline);
            addFileCase("Stage/decodeContactFile", format, rows, session, decodeStage);
            addFileCase("Baseline/CopyText", format, rows, session, copyTextBaseline);
            addFileCase("Stage/parse", format, rows, session, parseStage);
            addFileCase("Stage/readContactFile", format, rows, session, readFileStage);
            addFileCase("Open", format, rows, session, openFile);
        }
        wholeList(addBenchmark(name("Stage/appendPackedRows", rows),
                               [&session, rows](State &state) { appendStage(state, session, rows); }),
                  rows);
    }
    for (const int rows : session.sizes()) {
        for (const ContactFormat format : kFormats) {
            addFileCase("Baseline/QStringEncoder", format, rows, session, encoderBaseline);
            addFileCase("Stage/encodeContactFile", format, rows, session, encodeStage);
            addFileCase("Baseline/WriteQFile", format, rows, session, fileWriteBaseline);
            addFileCase("Baseline/WriteQSaveFile", format, rows, session, saveFileBaseline);
            addFileCase("Stage/format", format, rows, session, formatStage);
            addFileCase("Save", format, rows, session, saveFile);
        }
    }

    const int small = BenchSession::kSmall;
    wholeList(addBenchmark(name("Workflow/OpenSortSave/csv", small),
                           [&session, small](State &state) { openSortSave(state, session, small); }),
              small);
    benchmark::RegisterBenchmark(name("Peer/Python/OpenSortSave/csv", small).c_str(),
                                 [&session, small](State &state) { pythonPeer(state, session, small); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);

    for (const int rows : session.sizes()) {
        for (const ContactFormat format : kFormats) {
            const std::string suffix = std::string(" ") + formatLabel(format) + " " + sizeLabel(rows);
            report.compare("Open" + suffix, name("Open", format, rows),
                           {name("Baseline/ReadAll", format, rows)}, "readAll of the same file");
            report.compareFastest("  decodeContactFile" + suffix,
                                  name("Stage/decodeContactFile", format, rows),
                                  {name("Baseline/Iconv", format, rows),
                                   name("Baseline/QStringDecoder", format, rows)},
                                  "fastest of iconv(3) and QStringDecoder on the same bytes");
            report.compare("  readContactFile (no window)" + suffix,
                           name("Stage/readContactFile", format, rows),
                           {name("Baseline/ReadAll", format, rows)}, "readAll of the same file");
            report.compare("  Open vs decode floor" + suffix, name("Open", format, rows),
                           {name("Baseline/ReadAll", format, rows),
                            name("Baseline/QStringDecoder", format, rows),
                            name("Baseline/CopyText", format, rows)},
                           "readAll + QStringDecoder + one text copy");
        }
    }
    for (const int rows : session.sizes()) {
        for (const ContactFormat format : kFormats) {
            const std::string suffix = std::string(" ") + formatLabel(format) + " " + sizeLabel(rows);
            report.compare("Save" + suffix, name("Save", format, rows),
                           {name("Baseline/WriteQSaveFile", format, rows)},
                           "QSaveFile write + commit of the same bytes");
            report.compare("  format+encode+write" + suffix, name("Save", format, rows),
                           {name("Stage/format", format, rows),
                            name("Stage/encodeContactFile", format, rows),
                            name("Baseline/WriteQSaveFile", format, rows)},
                           "sum of the two stages and the QSaveFile floor");
        }
    }
    report.comparePeer("Open+sort by name+save csv " + sizeLabel(small),
                       name("Workflow/OpenSortSave/csv", small),
                       name("Peer/Python/OpenSortSave/csv", small),
                       "python3 csv module: read, sort by the first field, write");
}
