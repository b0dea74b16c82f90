// CardDAV sync against a local Radicale (htpasswd authentication, started
// here on 127.0.0.1 and a free port, a fresh book in a temporary folder):
// the first sync of a generated list of 10,000 contacts (every card
// uploaded), a sync after one contact changed here, one after one changed on
// the server, and a sync with nothing new. Each is timed wall-clock, once,
// as a user waits for it; the figures are printed, never checked.
//
//   build-bench/bench/bench_sync [--contacts N] [--no-auth | --xandikos] [--cards-on-server]
//
// --cards-on-server fills Radicale's book on disk before the first sync,
// which then downloads every card into an empty list.

#include "ContactGenerator.h"

#include "sync/model/CardColumns.h"
#include "sync/model/CardDavClient.h"
#include "sync/model/SyncEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>
#include <optional>

namespace {

const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench-password");

class NoQuestions : public SyncQuestions
{
public:
    bool settle(std::vector<SyncConflict> &conflicts) override
    {
        for (SyncConflict &c : conflicts)
            c.choice = SyncChoice::KeepLocal;
        return true;
    }
    bool confirmRemovals(int, int) override { return true; }
};

template<typename Result, typename Call>
Result wait(Call call)
{
    QEventLoop loop;
    std::optional<Result> result;
    call([&](Result r) {
        result = std::move(r);
        loop.quit();
    });
    if (!result)
        loop.exec();
    return std::move(*result);
}

int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Starts Radicale; returns the book's URL, empty when it cannot run here.
QUrl startRadicale(QProcess &process, const QString &dir, bool auth)
{
    const QString radicale = QStandardPaths::findExecutable(QStringLiteral("radicale"));
    const QString htpasswd = QStandardPaths::findExecutable(QStringLiteral("htpasswd"));
    if (radicale.isEmpty() || htpasswd.isEmpty()) {
        std::fprintf(stderr, "radicale or htpasswd (apache2-utils) missing: scripts/setup installs them\n");
        return {};
    }
    if (QProcess::execute(htpasswd, {QStringLiteral("-c"), QStringLiteral("-b"), QStringLiteral("-m"), dir + QStringLiteral("/users"), kUser, kPassword}) != 0)
        return {};
    const int port = freePort();
    QFile config(dir + QStringLiteral("/config"));
    if (!config.open(QIODevice::WriteOnly))
        return {};
    config.write(QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n"
                                "%3"
                                "[storage]\nfilesystem_folder = %2/collections\n"
                                "[web]\ntype = none\n[logging]\nlevel = error\n")
                     .arg(port)
                     .arg(dir)
                     .arg(auth ? QStringLiteral("[auth]\ntype = htpasswd\nhtpasswd_filename = %1/users\nhtpasswd_encryption = md5\n"
                                                "delay = 0\n[rights]\ntype = owner_only\n")
                                     .arg(dir)
                               : QStringLiteral("[auth]\ntype = none\n"))
                     .toUtf8());
    config.close();
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(dir + QStringLiteral("/server.log"));
    process.start(radicale, {QStringLiteral("--config"), dir + QStringLiteral("/config")});
    for (int i = 0; i < 300; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(100))
            break;
        QThread::msleep(50);
    }
    const QUrl book(QStringLiteral("http://127.0.0.1:%1/%2/contacts/").arg(port).arg(kUser));
    DavTransport transport;
    transport.setCredentials(kUser, kPassword);
    DavRequest mkcol;
    mkcol.verb = "MKCOL";
    mkcol.url = book;
    mkcol.contentType = "application/xml; charset=utf-8";
    mkcol.body = "<?xml version=\"1.0\"?><d:mkcol xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set><d:prop>"
                 "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype></d:prop></d:set></d:mkcol>";
    const DavAnswer answer = wait<DavAnswer>([&](auto done) { transport.send(mkcol, done); });
    return answer.status == 201 ? book : QUrl();
}

// Starts Xandikos (no authentication of its own); returns its book's URL.
QUrl startXandikos(QProcess &process, const QString &dir)
{
    const QString xandikos = QStandardPaths::findExecutable(QStringLiteral("xandikos"));
    if (xandikos.isEmpty()) {
        std::fprintf(stderr, "xandikos missing: scripts/setup installs it\n");
        return {};
    }
    const int port = freePort();
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(dir + QStringLiteral("/server.log"));
    process.start(xandikos, {QStringLiteral("-d"), dir, QStringLiteral("--defaults"), QStringLiteral("-l"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("-p"), QString::number(port)});
    for (int i = 0; i < 300; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(100))
            return QUrl(QStringLiteral("http://127.0.0.1:%1/user/contacts/addressbook/").arg(port));
        QThread::msleep(50);
    }
    return {};
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Side
{
    std::vector<ContactCells> rows;
    SyncState state;
};

double timedSync(CardDavClient &client, Side &side, const char *what)
{
    SyncEngine engine(client);
    NoQuestions questions;
    QElapsedTimer timer;
    const double cpuBefore = cpuSeconds();
    timer.start();
    const SyncOutcome outcome = wait<SyncOutcome>([&](auto done) { engine.start(side.rows, side.state, questions, done); });
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    if (!outcome.ok) {
        std::fprintf(stderr, "%s failed: %s\n", what, qPrintable(outcome.failure.text));
        return -1;
    }
    side.rows = rowsAfter(side.rows, outcome);
    side.state = outcome.state;
    std::printf("%-36s %9.3f s  (this program's CPU %.3f s; sent %d, received %d, conflicts %d)\n", what, seconds, cpu,
                outcome.sent, outcome.received, outcome.conflicts);
    std::fflush(stdout);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int contacts = 10000;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--contacts"));
    if (at >= 0 && at + 1 < args.size())
        contacts = args[at + 1].toInt();

    QTemporaryDir dir;
    QProcess radicale;
    const bool auth = !args.contains(QStringLiteral("--no-auth"));
    const bool xandikos = args.contains(QStringLiteral("--xandikos"));
    QProcess &server = radicale;
    const QUrl book = xandikos ? startXandikos(server, dir.path()) : startRadicale(server, dir.path(), auth);
    if (book.isEmpty())
        return 1;

    CardDavClient client;
    if (!xandikos)
        client.transport().setCredentials(kUser, kPassword);
    Side side;
    side.state.account.book = book;
    side.state.account.user = xandikos ? QString() : kUser;
    side.state.account.syncCollection = true;
    ContactGenerator generator;
    const bool onServer = args.contains(QStringLiteral("--cards-on-server"));
    if (onServer && !xandikos) {
        // The book filled beside the server, as a phone's contacts would be:
        // the first sync then brings every card into an empty list.
        const QString folder = dir.path() + QStringLiteral("/collections/collection-root/") + kUser + QStringLiteral("/contacts/");
        int i = 0;
        for (const PackedRow &row : generator.bodies(contacts)) {
            QFile file(folder + QStringLiteral("card-%1.vcf").arg(i));
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(newCard(QStringLiteral("card-%1").arg(i++), cellsOfRow(row)).toBytes());
        }
    } else {
        for (const PackedRow &row : generator.bodies(contacts))
            side.rows.push_back(cellsOfRow(row));
    }

    std::printf("CardDAV sync, %d contacts, local %s\n", contacts,
                xandikos ? "Xandikos" : auth ? "Radicale with htpasswd" : "Radicale without authentication");
    timedSync(client, side, onServer ? "first sync (every card downloaded)" : "first sync (every card uploaded)");
    side.rows[contacts / 2][ContactField::Mobile] = QStringLiteral("13912345678");
    timedSync(client, side, "one contact changed here");

    // One card changed by another client.
    const SyncEntry &entry = side.state.entries[size_t(contacts / 3)];
    CardProperties card;
    CardProperties::parse(entry.card, card);
    ContactCells after = entry.cells;
    after[ContactField::Notes] = QStringLiteral("改在手机上");
    writeCells(card, entry.cells, after);
    const WriteResult put = wait<WriteResult>([&](auto done) { client.put(book.resolved(QUrl(entry.href)), card.toBytes(), entry.etag, done); });
    if (put.failure.failed() || put.conflict)
        std::fprintf(stderr, "the server-side edit failed\n");
    timedSync(client, side, "one contact changed on the server");
    timedSync(client, side, "nothing new");

    radicale.terminate();
    radicale.waitForFinished(5000);
    return 0;
}
