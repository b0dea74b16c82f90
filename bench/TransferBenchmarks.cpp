// Import and export: the list written as vCards and as a CSV file with a
// header row, and those bytes read back into contacts, each set against the
// list's own CSV save and open of the same contacts.

#include "BenchSession.h"
#include "Benchmarks.h"
#include "FloorReport.h"

#include "files/format/HeaderCsvFormat.h"
#include "files/format/TransferText.h"
#include "files/format/VCardFormat.h"
#include "files/format/XlsxFormat.h"

#include <QFileInfo>

namespace {

using benchmark::State;


enum class Transfer { VCard, HeaderCsv };

const char *label(Transfer kind)
{
    return kind == Transfer::VCard ? "vCard" : "HeaderCsv";
}

std::string name(const char *what, Transfer kind, int rows)
{
    return std::string(what) + "/" + label(kind) + "/" + sizeLabel(rows);
}

QByteArray exported(Transfer kind, const std::vector<PackedRow> &rows)
{
    return kind == Transfer::VCard ? writeVCards(rows) : writeHeaderCsv(rows);
}

void exportFile(State &state, BenchSession &session, Transfer kind, int rows)
{
    const std::vector<PackedRow> &contacts = session.contacts(rows);
    const QString path = session.scratchPath(QStringLiteral("export-") + QLatin1String(label(kind)));
    qint64 bytes = 0;
    for (auto _ : state) {
        startCold(state);
        if (kind == Transfer::VCard) {
            writeVCardFile(path, contacts); // as the export command writes it
            bytes = QFileInfo(path).size();
        } else {
            const QByteArray file = exported(kind, contacts);
            writeTransferFile(path, file);
            bytes = file.size();
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * rows);
}

void importFile(State &state, BenchSession &session, Transfer kind, int rows)
{
    const QString path = session.scratchPath(QStringLiteral("import-") + QLatin1String(label(kind)));
    writeTransferFile(path, exported(kind, session.contacts(rows)));
    for (auto _ : state) {
        startCold(state);
        const QByteArray file = readTransferFile(path);
        std::vector<PackedRow> read;
        if (kind == Transfer::VCard) {
            read = readVCards(file).rows;
        } else {
            const HeaderTable table = parseHeaderCsv(file);
            read = mapHeaderRecords(table, guessHeaderMapping(table.titles));
        }
        if (read.size() != size_t(rows)) {
            state.SkipWithError("the import lost contacts");
            break;
        }
        state.PauseTiming(); // freeing the rows is no part of reading them
        read = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void exportWorkbook(State &state, BenchSession &session, int rows)
{
    const std::vector<PackedRow> &contacts = session.contacts(rows);
    const QString path = session.scratchPath(QStringLiteral("export-xlsx"));
    const std::vector<int> widths(21, 1200);
    qint64 bytes = 0;
    for (auto _ : state) {
        startCold(state);
        const QByteArray file = writeXlsx(contacts, widths);
        writeTransferFile(path, file);
        bytes = file.size();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * rows);
}

// A header of `columns` titles (numbered values with their types beside
// them, and titles no rule knows) over a few records: planned and mapped in
// time linear in the columns, so four times the columns take about four
// times as long.
void wideHeader(State &state, int columns)
{
    constexpr int kRecords = 50;
    QStringList titles;
    QStringList values;
    for (int i = 0; i < columns; ++i) {
        const int n = i / 3 + 1;
        titles << (i % 3 == 0 ? QStringLiteral("Phone %1 - Type").arg(n)
                   : i % 3 == 1 ? QStringLiteral("Phone %1 - Value").arg(n)
                                : QStringLiteral("Custom %1").arg(n));
        values << (i % 3 == 0 ? QStringLiteral("Work") : QString::number(i));
    }
    QString text = titles.join(u',') + QStringLiteral("\r\n");
    for (int r = 0; r < kRecords; ++r)
        text += values.join(u',') + QStringLiteral("\r\n");
    const QByteArray bytes = text.toUtf8();
    for (auto _ : state) {
        const HeaderTable table = parseHeaderCsv(bytes);
        const std::vector<PackedRow> rows = mapHeaderRecords(table, guessHeaderMapping(table.titles));
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * columns);
}

// One card of `numbers` phone numbers (TEL lines of every kind, one in
// eight a repeat): each number after the first of its kind goes to 备注
// once, the repeats found without a scan, so four times the numbers take
// about four times as long.
void manyPhones(State &state, int numbers)
{
    static const char *const kinds[] = {"TEL;TYPE=CELL:", "TEL:", "TEL;TYPE=WORK:", "TEL;TYPE=FAX:"};
    QByteArray bytes = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Many phones\r\n";
    for (int i = 0; i < numbers; ++i) {
        const qint64 number = 13'800'000'000LL + (i % 8 == 7 ? i / 2 : i);
        bytes += kinds[i % 4] + QByteArray::number(number) + "\r\n";
    }
    bytes += "END:VCARD\r\n";
    for (auto _ : state) {
        const VCardRead read = readVCards(bytes);
        benchmark::DoNotOptimize(read.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * numbers);
}

} // namespace

void registerTransferBenchmarks(BenchSession &session, FloorReport &report)
{
    for (const int rows : session.sizes()) {
        for (const Transfer kind : {Transfer::VCard, Transfer::HeaderCsv}) {
            wholeList(addBenchmark(name("Export", kind, rows),
                                   [&session, kind, rows](State &state) { exportFile(state, session, kind, rows); }),
                      rows);
            wholeList(addBenchmark(name("Import", kind, rows),
                                   [&session, kind, rows](State &state) { importFile(state, session, kind, rows); }),
                      rows);
        }
    }
    for (const int rows : session.sizes()) {
        wholeList(addBenchmark("Export/Xlsx/" + sizeLabel(rows),
                               [&session, rows](State &state) { exportWorkbook(state, session, rows); }),
                  rows);
        report.compare("Export Xlsx " + sizeLabel(rows), "Export/Xlsx/" + sizeLabel(rows),
                       {std::string("Save/") + formatLabel(ContactFormat::Csv) + "/" + sizeLabel(rows)},
                       "the list's own CSV save");
    }
    for (const int columns : {10'000, 40'000}) {
        const std::string figure = "WideHeader/" + std::to_string(columns);
        addBenchmark(figure, [columns](State &state) { wideHeader(state, columns); })->Unit(benchmark::kMillisecond);
    }
    report.compare("Header of 40000 columns", "WideHeader/40000", {"WideHeader/10000"},
                   "a header of 10000 (linear: about 4)");
    for (const int numbers : {10'000, 40'000}) {
        const std::string figure = "Crafted/vCardPhones/" + std::to_string(numbers / 1000) + "k";
        addBenchmark(figure, [numbers](State &state) { manyPhones(state, numbers); })->Unit(benchmark::kMillisecond);
    }
    report.compare("vCard of 40000 phone numbers", "Crafted/vCardPhones/40k", {"Crafted/vCardPhones/10k"},
                   "a card of 10000 (linear: about 4)");
    for (const int rows : session.sizes()) {
        for (const Transfer kind : {Transfer::VCard, Transfer::HeaderCsv}) {
            const std::string suffix = std::string(" ") + label(kind) + " " + sizeLabel(rows);
            report.compare("Export" + suffix, name("Export", kind, rows),
                           {std::string("Save/") + formatLabel(ContactFormat::Csv) + "/" + sizeLabel(rows)},
                           "the list's own CSV save");
            report.compare("Import" + suffix, name("Import", kind, rows),
                           {std::string("Open/") + formatLabel(ContactFormat::Csv) + "/" + sizeLabel(rows)},
                           "the list's own CSV open");
        }
    }
}
