#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

// Files the window tests put in place for a command to read, and read back
// after a command wrote them.

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// One record of a list file: 21 fields, each in quotes, and CR LF.
inline QByteArray csvRecord(const QStringList &cells)
{
    QByteArray out;
    for (int i = 0; i < 21; ++i) {
        if (i > 0)
            out += ',';
        out += '"' + cells.value(i).toUtf8() + '"';
    }
    return out + "\r\n";
}

// The bytes of `path`, or a text no command writes when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
