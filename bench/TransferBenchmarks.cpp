// Import and export: the list written as vCards and as a CSV file with a
// header row, and those bytes read back into contacts, each set against the
// list's own CSV save and open of the same contacts.

#include "BenchSession.h"
#include "Benchmarks.h"
#include "FloorReport.h"

#include "files/format/HeaderCsvFormat.h"
#include "files/format/TransferText.h"
#include "files/format/VCardFormat.h"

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
        const QByteArray file = exported(kind, contacts);
        writeTransferFile(path, file);
        bytes = file.size();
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
            read = readVCards(file);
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
