#pragma once

#include "platform/grid/model/RowStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

#include <cstdlib>

// Every text of a row store, a row per line, for a readable comparison.
inline QStringList storeTexts(const RowStore &store)
{
    QStringList lines;
    for (int r = 0; r < store.rowCount(); ++r) {
        QStringList cells{store.head(r).toString()};
        for (int k = 0; k < store.body(r).cellCount(); ++k)
            cells << store.body(r).cell(k).toString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// A window that dies: the test program started again with `arguments`
// prints what it had (printAndDie), and its lines come back here.
inline QStringList linesOfDyingChild(const QStringList &arguments)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(60000))
        return {};
    QStringList lines;
    for (const QJsonValue &line : QJsonDocument::fromJson(child.readAllStandardOutput()).array())
        lines << line.toString();
    return lines;
}

// Prints `lines` for the parent and ends the process at once, as a crash
// would: nothing is cleaned up.
[[noreturn]] inline void printAndDie(const QStringList &lines)
{
    QJsonArray array;
    for (const QString &line : lines)
        array.append(line);
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
    out.flush();
    std::_Exit(0);
}
