#include "DavTestServer.h"
#include "DavWait.h"

#include "sync/model/CardColumns.h"
#include "sync/model/CardDavClient.h"
#include "sync/model/DavXml.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// The client against real servers: every call it makes, as each server
// answers it.
class tst_CardDavClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void protocol_data();
    void protocol();
    void wrongPassword();
    void plainHttpOnlyToLoopback_data();
    void plainHttpOnlyToLoopback();
    void namesElsewhereAreNotFollowed();
    void redirectElsewhereIsRefused();
};

namespace {

// Answers every request with one fixed HTTP answer and counts the requests.
class CannedServer : public QTcpServer
{
public:
    explicit CannedServer(QByteArray answer) : m_answer(std::move(answer))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    const qsizetype headEnd = m_request.indexOf("\r\n\r\n");
                    if (headEnd < 0)
                        return;
                    qsizetype length = 0;
                    for (const QByteArray &line : m_request.left(headEnd).split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    if (m_request.size() < headEnd + 4 + length)
                        return;
                    ++requests;
                    socket->write(m_answer);
                    socket->disconnectFromHost();
                    m_request.clear();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path)); }
    int requests = 0;

private:
    QByteArray m_answer;
    QByteArray m_request;
};

QByteArray multistatus(const QByteArray &body)
{
    return "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray cardFor(const QString &uid, const QString &family)
{
    ContactCells cells;
    cells[ContactField::FamilyName] = family;
    cells[ContactField::Mobile] = QStringLiteral("0138");
    return newCard(uid, cells).toBytes();
}

} // namespace

void tst_CardDavClient::protocol_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("radicale") << int(DavTestServer::Radicale);
    QTest::newRow("xandikos") << int(DavTestServer::Xandikos);
}

void tst_CardDavClient::protocol()
{
    QFETCH(int, kind);
    DavTestServer server{DavTestServer::Kind(kind)};
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));

    CardDavClient client;
    client.transport().setCredentials(server.user(), server.password());

    // Discovery from the bare server address finds the book.
    const Discovery found = waitFor<Discovery>([&](auto done) { client.discover(server.root(), done); });
    QVERIFY2(!found.failure.failed(), qPrintable(found.failure.text));
    const QUrl book = server.addressBook();
    auto it = std::find_if(found.books.begin(), found.books.end(), [&](const AddressBook &b) { return b.url == book; });
    QVERIFY2(it != found.books.end(), qPrintable(found.books.empty() ? QString() : found.books.front().url.toString()));
    QVERIFY(it->syncCollection);

    // An empty book, and the token to start from.
    const BookChanges first = waitFor<BookChanges>([&](auto done) { client.changes(book, {}, true, done); });
    QVERIFY2(!first.failure.failed(), qPrintable(first.failure.text));
    QVERIFY(first.full);
    QVERIFY(first.changed.empty());
    QVERIFY(!first.token.isEmpty());

    // A new card, and a second create of the same URL refused as a conflict.
    const QUrl cardUrl = book.resolved(QUrl(QStringLiteral("a-1.vcf")));
    const WriteResult created = waitFor<WriteResult>([&](auto done) { client.put(cardUrl, cardFor(u"a-1"_qs, u"王"_qs), {}, done); });
    QVERIFY2(!created.failure.failed(), qPrintable(created.failure.text));
    QVERIFY(!created.conflict);
    const WriteResult again = waitFor<WriteResult>([&](auto done) { client.put(cardUrl, cardFor(u"a-1"_qs, u"李"_qs), {}, done); });
    QVERIFY(again.conflict);

    // Only the change since the token comes back.
    const BookChanges delta = waitFor<BookChanges>([&](auto done) { client.changes(book, first.token, true, done); });
    QVERIFY2(!delta.failure.failed(), qPrintable(delta.failure.text));
    QVERIFY(!delta.full);
    QCOMPARE(delta.changed.size(), size_t(1));
    QCOMPARE(hrefKey(delta.changed[0].href), cardUrl.path());
    const QString etag = delta.changed[0].etag;
    if (!created.etag.isEmpty())
        QCOMPARE(created.etag, etag);

    // The PROPFIND listing says the same.
    const BookChanges listed = waitFor<BookChanges>([&](auto done) { client.changes(book, {}, false, done); });
    QVERIFY(listed.full);
    QCOMPARE(listed.changed.size(), size_t(1));
    QCOMPARE(listed.changed[0].etag, etag);

    // multiget brings the card as written.
    const FetchedCards fetched = waitFor<FetchedCards>([&](auto done) { client.fetch(book, {delta.changed[0].href}, done); });
    QVERIFY2(!fetched.failure.failed(), qPrintable(fetched.failure.text));
    QCOMPARE(fetched.cards.size(), size_t(1));
    CardProperties card;
    QVERIFY(CardProperties::parse(fetched.cards[0].data, card));
    QCOMPARE(cardCells(card)[ContactField::FamilyName], u"王"_qs);

    // An update with a stale ETag is a conflict; with the right one it goes.
    const WriteResult stale = waitFor<WriteResult>([&](auto done) { client.put(cardUrl, cardFor(u"a-1"_qs, u"赵"_qs), u"\"stale\""_qs, done); });
    QVERIFY(stale.conflict);
    const WriteResult updated = waitFor<WriteResult>([&](auto done) { client.put(cardUrl, cardFor(u"a-1"_qs, u"赵"_qs), etag, done); });
    QVERIFY2(!updated.failure.failed() && !updated.conflict, qPrintable(updated.failure.text));

    const BookChanges afterUpdate = waitFor<BookChanges>([&](auto done) { client.changes(book, delta.token, true, done); });
    QCOMPARE(afterUpdate.changed.size(), size_t(1));
    const QString etag2 = afterUpdate.changed[0].etag;
    QVERIFY(etag2 != etag);

    // Delete: a stale ETag is refused, the right one removes the card, and
    // the next report names it as gone.
    const WriteResult staleDelete = waitFor<WriteResult>([&](auto done) { client.remove(cardUrl, etag, done); });
    QVERIFY(staleDelete.conflict);
    const WriteResult removed = waitFor<WriteResult>([&](auto done) { client.remove(cardUrl, etag2, done); });
    QVERIFY2(!removed.failure.failed() && !removed.conflict, qPrintable(removed.failure.text));
    const BookChanges gone = waitFor<BookChanges>([&](auto done) { client.changes(book, afterUpdate.token, true, done); });
    QCOMPARE(gone.removed.size(), 1);
    QCOMPARE(hrefKey(gone.removed[0]), cardUrl.path());

    // A token the server never gave starts over from every card.
    const BookChanges restart = waitFor<BookChanges>([&](auto done) { client.changes(book, u"http://invalid/token/1"_qs, true, done); });
    QVERIFY2(!restart.failure.failed(), qPrintable(restart.failure.text));
    QVERIFY(restart.full);
}

void tst_CardDavClient::wrongPassword()
{
    DavTestServer server(DavTestServer::Radicale);
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    CardDavClient client;
    client.transport().setCredentials(server.user(), u"falsch"_qs);
    const Discovery found = waitFor<Discovery>([&](auto done) { client.discover(server.root(), done); });
    QCOMPARE(found.failure.fault, DavFault::Auth);
    QVERIFY(!found.failure.text.contains(u"falsch"_qs));
}

void tst_CardDavClient::plainHttpOnlyToLoopback_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("safe");
    QTest::newRow("loopback address") << u"http://127.0.0.1:5232/"_qs << true;
    QTest::newRow("localhost") << u"http://localhost/dav/"_qs << true;
    QTest::newRow("ipv6 loopback") << u"http://[::1]:8080/"_qs << true;
    QTest::newRow("https anywhere") << u"https://dav.example.com/"_qs << true;
    QTest::newRow("http to another machine") << u"http://dav.example.com/"_qs << false;
    QTest::newRow("http to a LAN address") << u"http://192.168.1.2/"_qs << false;
    QTest::newRow("another scheme") << u"ftp://127.0.0.1/"_qs << false;
}

void tst_CardDavClient::plainHttpOnlyToLoopback()
{
    QFETCH(QString, url);
    QFETCH(bool, safe);
    QCOMPARE(DavTransport::isSafeUrl(QUrl(url)), safe);
    if (safe)
        return;
    // Refused before anything leaves the machine.
    CardDavClient client;
    const Discovery found = waitFor<Discovery>([&](auto done) { client.discover(QUrl(url), done); });
    QCOMPARE(found.failure.fault, DavFault::Insecure);
}

// A server that names cards, principals or homes on another server is not
// followed there: the password would go with the requests.
void tst_CardDavClient::namesElsewhereAreNotFollowed()
{
    CannedServer server(multistatus(
        "<d:multistatus xmlns:d=\"DAV:\"><d:sync-token>t1</d:sync-token>"
        "<d:response><d:href>/book/ok.vcf</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag></d:prop>"
        "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
        "<d:response><d:href>http://127.0.0.2:9/steal.vcf</d:href><d:propstat><d:prop><d:getetag>\"2\"</d:getetag></d:prop>"
        "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
        "<d:response><d:href>/other-book/x.vcf</d:href><d:propstat><d:prop><d:getetag>\"3\"</d:getetag></d:prop>"
        "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
        "</d:multistatus>"));
    QVERIFY(server.isListening());
    CardDavClient client;
    const BookChanges changes = waitFor<BookChanges>([&](auto done) { client.changes(server.url(u"/book/"_qs), {}, true, done); });
    QVERIFY2(!changes.failure.failed(), qPrintable(changes.failure.text));
    QCOMPARE(changes.changed.size(), size_t(1));
    QCOMPARE(changes.changed[0].href, u"/book/ok.vcf"_qs);

    CannedServer principal(multistatus(
        "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/</d:href><d:propstat><d:prop>"
        "<d:current-user-principal><d:href>http://127.0.0.2:9/anna/</d:href></d:current-user-principal>"
        "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>"));
    const Discovery found = waitFor<Discovery>([&](auto done) { client.discover(principal.url(u"/dav/"_qs), done); });
    QCOMPARE(found.failure.fault, DavFault::Insecure);
    QVERIFY(found.failure.text.contains(u"127.0.0.2"_qs));
}

void tst_CardDavClient::redirectElsewhereIsRefused()
{
    CannedServer server("HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1:9/dav/\r\nContent-Length: 0\r\n"
                        "Connection: close\r\n\r\n");
    CardDavClient client;
    client.transport().setCredentials(u"anna"_qs, u"geheim"_qs);
    const Discovery found = waitFor<Discovery>([&](auto done) { client.discover(server.url(u"/"_qs), done); });
    QCOMPARE(found.failure.fault, DavFault::Insecure);
    QVERIFY(found.failure.text.contains(u"127.0.0.1:9"_qs));
    QCOMPARE(server.requests, 1);
}

QTEST_GUILESS_MAIN(tst_CardDavClient)
#include "tst_carddavclient.moc"
