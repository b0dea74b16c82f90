#pragma once

#include "platform/core/PackedRow.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>

class BenchRuntime;
class FlexGrid;
class frmMain;

enum class ContactFormat { Csv, Tab };

// What every benchmark of bench_fonaro shares: the generated contact files
// (100,000 and 1,000,000 contacts, CSV and TAB, written once into a temporary
// folder the way the program writes them), the contact rows read back from
// them, and one main window on the benchmark's own runtime, shown as the
// program shows it, whose grid the benchmarks fill.
//
// Everything is made on first use, so a filtered run pays only for what it
// needs; the first use of a file prints how long making it took.
class BenchSession
{
public:
    static constexpr int kSmall = 100'000;
    static constexpr int kLarge = 1'000'000;
    static constexpr int kFields = 21;

    // `quick`: only the 100,000-contact list is made and measured.
    explicit BenchSession(bool quick = false);
    ~BenchSession();

    // The list sizes this run measures, smallest first.
    const std::vector<int> &sizes() const { return m_sizes; }
    int largest() const { return m_sizes.back(); }

    QString filePath(ContactFormat format, int rows);
    qint64 fileSize(ContactFormat format, int rows);
    // The file's bytes and their decoded text. One file is kept at a time:
    // a million contacts take hundreds of megabytes.
    const QByteArray &fileBytes(ContactFormat format, int rows);
    const QString &fileText(ContactFormat format, int rows);
    // UTF-16 bytes of all contact cells of a list, row numbers included.
    qint64 cellTextBytes(int rows);

    // The contacts of the CSV file as parsed by the program's reader; the grid
    // loaded from them shares their texts.
    const std::vector<PackedRow> &contacts(int rows);

    frmMain &form();
    BenchRuntime &runtime();
    FlexGrid &grid();
    // The grid holds exactly `rows` contacts (numbered 1..rows, texts shared
    // with contacts(rows)) and the cursor is on row 1, column 1.
    void loadGrid(int rows);
    // Only the header row.
    void emptyGrid();
    // Runs pending events: queued keystrokes, repaints.
    void settle();

    // A path in the temporary folder for files the benchmarks write.
    QString scratchPath(const QString &name) const;

private:
    void writeContactFiles();
    QString key(ContactFormat format, int rows) const;

    std::vector<int> m_sizes;
    QTemporaryDir m_dir;
    bool m_filesWritten = false;
    QString m_bytesKey;
    QByteArray m_bytes;
    QString m_textKey;
    QString m_text;
    std::map<int, std::vector<PackedRow>> m_contacts;
    std::unique_ptr<BenchRuntime> m_runtime;
    std::unique_ptr<frmMain> m_form;
};

// "10", "100k", "1M": the size part of a benchmark's name.
std::string sizeLabel(int rows);
const char *formatLabel(ContactFormat format);
