#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QTextStream;

// `fonaro --convert-to pdf|xlsx|vcf|csv|tab FILE... [--outdir DIR] [--columns
// LIST] [--landscape]`: each contact list (a CSV or TAB file of ours, a
// vCard file, or a CSV file with a header row that an import would take)
// is written in the chosen form beside it, or into DIR, under its own name
// with the new ending. No window is shown. One line per file written goes to
// `out`; every failure, with its file and reason, to `err`. --columns names
// the PDF's columns by their titles or numbers (1 = 姓(名) ... 21 = 分类项),
// separated by commas.
class CommandLineConverter
{
public:
    // True when the command line asks for a conversion.
    static bool requested(const QStringList &arguments);

    // `arguments` as QCoreApplication gives them, the program's name first.
    explicit CommandLineConverter(QStringList arguments);

    // Converts every file; returns the exit status: 0 when every file was
    // written, 1 when any failed, 2 when the command line itself is wrong.
    int run(QTextStream &out, QTextStream &err);

private:
    bool parse(QString &error);
    // Writes one file; empty on success, otherwise why not.
    QString convert(const QString &input, QString &written) const;

    QStringList m_arguments;
    QString m_format;
    QString m_outDir;
    QStringList m_files;
    std::vector<int> m_columns;
    bool m_landscape = false;
};
