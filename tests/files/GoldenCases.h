#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTest>

// The golden cases under fixtures/: each folder holds one contact file and
// case.json, what reading (and writing) that file must give. The name of the
// contact file says which test reads it: contacts.csv and contacts.tab are
// lists of this program, contacts.vcf and header.csv files to import.

inline const QStringList kGoldenContactFiles = {
    QStringLiteral("contacts.csv"), QStringLiteral("contacts.tab"),
    QStringLiteral("contacts.vcf"), QStringLiteral("header.csv"),
};

inline QByteArray fixtureBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// The data columns `contactFile` and `caseFile`, a row for each case whose
// contact file is one of `names`. A folder without exactly one contact file
// fails the test: no test would read it.
inline void addGoldenCases(const QStringList &names)
{
    QTest::addColumn<QString>("contactFile");
    QTest::addColumn<QString>("caseFile");

    const QDir fixtures(QStringLiteral(FIXTURES_DIR));
    int cases = 0;
    for (const QString &name : fixtures.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(fixtures.filePath(name));
        const QStringList files = dir.entryList(kGoldenContactFiles);
        QVERIFY2(files.size() == 1,
                 qPrintable(name + QStringLiteral(": needs one of ") + kGoldenContactFiles.join(u' ')));
        if (!names.contains(files.first()))
            continue;
        QTest::newRow(qPrintable(name)) << dir.filePath(files.first()) << dir.filePath(QStringLiteral("case.json"));
        ++cases;
    }
    QVERIFY2(cases > 0, qPrintable(QStringLiteral("no case holds ") + names.join(u' ')));
}

// The case of the current data row: its contact file, that file's bytes and
// case.json; `error` says why case.json is not a JSON object.
struct GoldenCase
{
    QString contactFile;
    QByteArray bytes;
    QJsonObject expected;
    QString error;
};

inline GoldenCase currentGoldenCase()
{
    QFETCH(QString, contactFile);
    QFETCH(QString, caseFile);
    GoldenCase golden{contactFile, fixtureBytes(contactFile), {}, {}};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(fixtureBytes(caseFile), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        golden.error = caseFile + QStringLiteral(": ") + parseError.errorString();
    else if (!document.isObject())
        golden.error = caseFile + QStringLiteral(": not a JSON object");
    golden.expected = document.object();
    return golden;
}
