#include "sync/model/SyncState.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr quint32 kMagic = 0x464E5331; // "FNS1"
constexpr quint32 kVersion = 2; // 2: the marks of sync steps undone in the list
constexpr quint32 kVersionWithoutUndoneMarks = 1;

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool ensureFolder(QString *error)
{
    const QString path = SyncState::folder();
    if (!QDir().mkpath(path)) {
        *error = QStringLiteral("无法创建文件夹 ") + path;
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool writeOwnerOnly(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        *error = QStringLiteral("无法写入 %1: %2").arg(path, file.errorString());
        return false;
    }
    QFile::setPermissions(path, kOwnerOnly);
    return true;
}

} // namespace

QByteArray cellsHash(const ContactCells &cells)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &cell : cells) {
        const quint32 size = quint32(cell.size());
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(cell.utf16()), cell.size() * 2));
    }
    return hash.result().left(16);
}

QString SyncState::folder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/fonaro/sync");
}

QString SyncState::pathFor(const QString &listFile)
{
    QFileInfo info(listFile);
    const QString full = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QByteArray key = QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return folder() + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".state");
}

bool SyncState::load(const QString &listFile, QString *error)
{
    return read(listFile, true, error);
}

bool SyncState::loadSummary(const QString &listFile, QString *error)
{
    return read(listFile, false, error);
}

bool SyncState::read(const QString &listFile, bool withEntries, QString *error)
{
    *this = SyncState();
    QFile file(pathFor(listFile));
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取同步记录 %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0;
    in >> magic >> version;
    if (magic != kMagic || (version != kVersion && version != kVersionWithoutUndoneMarks)) {
        *error = QStringLiteral("同步记录 %1 不是这个程序能读的格式").arg(file.fileName());
        return false;
    }
    QString listPath;
    quint32 count = 0;
    qint32 received = 0, sent = 0, conflicts = 0;
    in >> listPath >> account.server >> account.user >> account.book >> account.syncCollection >> token >> lastSync >> received
        >> sent >> conflicts >> count;
    lastCounts = {received, sent, conflicts};
    if (!withEntries)
        count = 0;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        SyncEntry e;
        in >> e.href >> e.etag >> e.uid;
        for (QString &cell : e.cells)
            in >> cell;
        in >> e.card;
        if (version >= kVersion)
            in >> e.undone >> e.cellsBeforeStep >> e.goneFromServer;
        e.hash = cellsHash(e.cells);
        entries.push_back(std::move(e));
    }
    if (in.status() != QDataStream::Ok) {
        *this = SyncState();
        *error = QStringLiteral("同步记录 %1 已损坏").arg(file.fileName());
        return false;
    }
    return true;
}

bool SyncState::save(const QString &listFile, QString *error) const
{
    if (!ensureFolder(error))
        return false;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kVersion << QFileInfo(listFile).absoluteFilePath() << account.server << account.user << account.book
        << account.syncCollection << token << lastSync << qint32(lastCounts.received) << qint32(lastCounts.sent)
        << qint32(lastCounts.conflicts) << quint32(entries.size());
    for (const SyncEntry &e : entries) {
        out << e.href << e.etag << e.uid;
        for (const QString &cell : e.cells)
            out << cell;
        out << e.card << e.undone << e.cellsBeforeStep << e.goneFromServer;
    }
    return writeOwnerOnly(pathFor(listFile), bytes, error);
}

QSet<QString> SyncState::acceptedFingerprints()
{
    QSet<QString> result;
    QFile file(folder() + QStringLiteral("/accepted-certificates"));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                result.insert(QString::fromLatin1(line.trimmed()));
    return result;
}

bool SyncState::acceptFingerprint(const QString &fingerprint, QString *error)
{
    if (!ensureFolder(error))
        return false;
    QSet<QString> all = acceptedFingerprints();
    all.insert(fingerprint);
    QStringList lines(all.begin(), all.end());
    lines.sort();
    return writeOwnerOnly(folder() + QStringLiteral("/accepted-certificates"), lines.join(QLatin1Char('\n')).toLatin1() + '\n',
                          error);
}
