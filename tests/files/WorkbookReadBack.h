#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

// A workbook read back by a spreadsheet program of its own: gnumeric's
// ssconvert or LibreOffice turns it into a CSV file, every text quoted, in
// UTF-8, as the spreadsheet read each cell.
namespace WorkbookReadBack {

// The converters a test runs once each; each is skipped when missing.
inline QStringList converters()
{
    return {QStringLiteral("ssconvert"), QStringLiteral("soffice")};
}

inline bool installed(const QString &converter)
{
    return !QStandardPaths::findExecutable(converter).isEmpty();
}

// The CSV text `converter` makes of `workbook`, working in `scratch` (a
// folder of the test's own); empty, with `error` set, when it fails.
inline QByteArray toCsv(const QString &converter, const QString &workbook, const QString &scratch, QString &error)
{
    const QString program = QStandardPaths::findExecutable(converter);
    QDir().mkpath(scratch);
    const QString out = QDir(scratch).filePath(converter + QStringLiteral(".csv"));
    QFile::remove(out);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (converter == u"ssconvert") {
        process.start(program, {QStringLiteral("-T"), QStringLiteral("Gnumeric_stf:stf_csv"), workbook, out});
    } else {
        // Its own profile, so that a running office or a first start elsewhere
        // does not get in the way; UTF-8 (76), every text quoted.
        const QString profile = QUrl::fromLocalFile(QDir(scratch).filePath(QStringLiteral("profile"))).toString();
        const QString outDir = QDir(scratch).filePath(QStringLiteral("office"));
        QDir().mkpath(outDir);
        process.start(program, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                                QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true"),
                                QStringLiteral("--outdir"), outDir, workbook});
    }
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        error = converter + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
        return {};
    }
    if (converter != u"ssconvert")
        QFile::rename(QDir(scratch).filePath(QStringLiteral("office/") + QFileInfo(workbook).completeBaseName()
                                             + QStringLiteral(".csv")),
                      out);
    QFile csv(out);
    if (!csv.open(QIODevice::ReadOnly)) {
        error = converter + QStringLiteral(" wrote no ") + out;
        return {};
    }
    return csv.readAll();
}

} // namespace WorkbookReadBack
