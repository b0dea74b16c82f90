#include "DavProxy.h"
#include "DavTestServer.h"
#include "DavWait.h"
#include "SyncRig.h"

#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ContactField;

// The sync when the network or the server misbehaves: answers without an
// ETag, a card changed between listing and writing (412), a wrong password,
// a certificate that does not verify, a connection dropped halfway.
class tst_SyncFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void putWithoutETag_data();
    void putWithoutETag();
    void changedBeforeWrite();
    void wrongPassword();
    void droppedConnection_data();
    void droppedConnection();
    void untrustedCertificate();
    void busyServerIsRetried();
    void silentServerTimesOut();
    void cancelledMidway();
};

void tst_SyncFaults::init()
{
    static QTemporaryDir stateHome;
    qputenv("XDG_STATE_HOME", stateHome.path().toUtf8());
}

void tst_SyncFaults::putWithoutETag_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("radicale") << int(DavTestServer::Radicale);
    QTest::newRow("xandikos") << int(DavTestServer::Xandikos);
}

// A server that answers PUT without an ETag: the cards are fetched again,
// so the next sync does not take our own uploads for changes.
void tst_SyncFaults::putWithoutETag()
{
    QFETCH(int, kind);
    DavTestServer server{DavTestServer::Kind(kind)};
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    DavProxy proxy(server.port());
    QVERIFY(proxy.start());
    proxy.stripPutETag = true;
    ListSide list(proxy.url(server.addressBook()), server.user(), server.password());
    list.rows = {person(u"冯"_qs, u"一"_qs, u"1"_qs), person(u"冯"_qs, u"二"_qs, u"2"_qs), person(u"冯"_qs, u"三"_qs, u"3"_qs)};
    const SyncOutcome first = list.sync();
    QVERIFY2(first.ok, qPrintable(first.failure.text));
    QCOMPARE(first.sent, 3);
    for (const SyncEntry &e : list.state.entries)
        QVERIFY2(!e.etag.isEmpty(), qPrintable(e.href));

    list.rows[1][Mobile] = u"22"_qs;
    const SyncOutcome second = list.sync();
    QVERIFY2(second.ok, qPrintable(second.failure.text));
    QCOMPARE(second.sent, 1);
    QCOMPARE(second.received, 0);
    QCOMPARE(second.conflicts, 0);
    const SyncOutcome third = list.sync();
    QCOMPARE(third.sent + third.received + third.conflicts, 0);
    QCOMPARE(int(list.rows.size()), 3);
}

// The card changes on the server between the listing and our PUT: the
// server refuses it (412), nothing is overwritten, and the next sync shows
// the conflict.
void tst_SyncFaults::changedBeforeWrite()
{
    DavTestServer server{DavTestServer::Radicale};
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    DavProxy proxy(server.port());
    QVERIFY(proxy.start());
    ListSide list(proxy.url(server.addressBook()), server.user(), server.password());
    PhoneSide phone(server.addressBook(), server.user(), server.password());
    list.rows = {person(u"陈"_qs, u"晨"_qs, u"100"_qs)};
    QVERIFY(list.sync().ok);

    list.rows[0][Mobile] = u"111"_qs;
    bool changed = false;
    proxy.beforeRelay = [&](const QByteArray &verb, const QByteArray &) {
        if (verb != "PUT" || changed)
            return;
        changed = true;
        PhoneSide::Card card = phone.cardWith(u"陈"_qs);
        QVERIFY(phone.put(card.href, QByteArray(card.data).replace("100", "222"), card.etag));
    };
    const SyncOutcome refused = list.sync();
    QVERIFY2(refused.ok, qPrintable(refused.failure.text));
    QVERIFY(changed);
    QCOMPARE(refused.sent, 0);
    QCOMPARE(refused.conflicts, 1);
    QCOMPARE(list.rows[0][Mobile], u"111"_qs);
    QVERIFY(phone.cardWith(u"陈"_qs).data.contains("222"));

    list.questions.choice = SyncChoice::KeepLocal;
    const SyncOutcome settled = list.sync();
    QVERIFY2(settled.ok, qPrintable(settled.failure.text));
    QCOMPARE(list.questions.asked.size(), size_t(1));
    QCOMPARE(list.questions.asked[0].server[Mobile], u"222"_qs);
    QCOMPARE(list.questions.asked[0].local[Mobile], u"111"_qs);
    QVERIFY(phone.cardWith(u"陈"_qs).data.contains("111"));
}

void tst_SyncFaults::wrongPassword()
{
    DavTestServer server{DavTestServer::Radicale};
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    ListSide list(server.addressBook(), server.user(), u"wrong"_qs);
    list.rows = {person(u"林"_qs, u"木"_qs)};
    const SyncOutcome outcome = list.sync();
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.failure.fault, DavFault::Auth);
    QCOMPARE(int(list.rows.size()), 1);
    QVERIFY(list.state.entries.empty());
}

void tst_SyncFaults::droppedConnection_data()
{
    QTest::addColumn<int>("cutCount");
    QTest::addColumn<bool>("firstSyncOk");
    // The retry's If-None-Match meets the card the lost answer had made,
    // which is recognised as our own.
    QTest::newRow("one answer lost") << 1 << true;
    QTest::newRow("the connection gone for good") << 1000 << false;
}

// Answers cut off after the server acted: the sync either ends with the
// refused card left for later or fails without touching the list; the next
// sync over a sound connection makes no duplicates.
void tst_SyncFaults::droppedConnection()
{
    QFETCH(int, cutCount);
    QFETCH(bool, firstSyncOk);
    DavTestServer server{DavTestServer::Xandikos};
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    DavProxy proxy(server.port());
    QVERIFY(proxy.start());
    ListSide list(proxy.url(server.addressBook()), server.user(), server.password());
    PhoneSide phone(server.addressBook(), server.user(), server.password());
    for (int i = 0; i < 5; ++i)
        list.rows.push_back(person(u"黄"_qs, QString::number(i), QString::number(500 + i)));
    // The listing is request 1; the third upload's answer is the first lost.
    proxy.cutFrom = 4;
    proxy.cutCount = cutCount;
    const SyncOutcome broken = list.sync();
    QCOMPARE(broken.ok, firstSyncOk);
    if (firstSyncOk) {
        QCOMPARE(broken.conflicts, 0);
        QCOMPARE(int(broken.state.entries.size()), 5);
    }
    if (!firstSyncOk) {
        QCOMPARE(broken.failure.fault, DavFault::Network);
        QVERIFY(list.state.entries.empty());
    }
    QCOMPARE(int(list.rows.size()), 5);

    proxy.cutFrom = -1;
    const SyncOutcome healed = list.sync();
    QVERIFY2(healed.ok, qPrintable(healed.failure.text));
    QCOMPARE(healed.conflicts, 0);
    QCOMPARE(int(list.rows.size()), 5);
    QCOMPARE(int(phone.cards().size()), 5);
    QCOMPARE(int(list.state.entries.size()), 5);
    const SyncOutcome quiet = list.sync();
    QCOMPARE(quiet.sent + quiet.received + quiet.conflicts, 0);
}

// A self-signed certificate is refused with its fingerprint; once that is
// accepted the same server is reached.
void tst_SyncFaults::untrustedCertificate()
{
    const QString openssl = QStandardPaths::findExecutable(u"openssl"_qs);
    if (openssl.isEmpty())
        QSKIP("openssl is not installed");
    if (!QSslSocket::supportsSsl())
        QSKIP("Qt has no TLS backend here");
    QTemporaryDir dir;
    const QString key = dir.filePath(u"key.pem"_qs), cert = dir.filePath(u"cert.pem"_qs);
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(openssl, {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"rsa:2048"_qs, u"-nodes"_qs, u"-keyout"_qs, key, u"-out"_qs, cert,
                         u"-days"_qs, u"2"_qs, u"-subj"_qs, u"/CN=127.0.0.1"_qs});
    QVERIFY(make.waitForFinished(30000) && make.exitCode() == 0);
    QFile certFile(cert), keyFile(key);
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));

    QSslServer tlsServer;
    tlsServer.setSslConfiguration(tls);
    int answered = 0;
    connect(&tlsServer, &QSslServer::pendingConnectionAvailable, this, [&] {
        while (QTcpSocket *socket = tlsServer.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [&answered, socket] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                ++answered;
                socket->write("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    QVERIFY(tlsServer.listen(QHostAddress::LocalHost, 0));
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/").arg(tlsServer.serverPort()));

    CardDavClient client;
    client.transport().setCredentials(u"anna"_qs, u"geheim"_qs);
    const Discovery refused = waitFor<Discovery>([&](auto done) { client.discover(url, done); });
    QCOMPARE(refused.failure.fault, DavFault::Certificate);
    QCOMPARE(answered, 0); // the password never went out
    QByteArray expected = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QCOMPARE(QString(refused.failure.fingerprint).remove(u':').toLatin1(), expected);

    client.transport().setAcceptedFingerprints({waitFor<Discovery>([&](auto done) { client.discover(url, done); }).failure.fingerprint});
    const Discovery accepted = waitFor<Discovery>([&](auto done) { client.discover(url, done); });
    QCOMPARE(accepted.failure.fault, DavFault::Auth);
    QVERIFY(answered >= 1);
}

// 503 answers are retried after a pause, and the sync goes through.
void tst_SyncFaults::busyServerIsRetried()
{
    DavTestServer server{DavTestServer::Xandikos};
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    DavProxy proxy(server.port());
    QVERIFY(proxy.start());
    ListSide list(proxy.url(server.addressBook()), server.user(), server.password());
    list.client.transport().setRetry(3, 20);
    list.rows = {person(u"严"_qs, u"肃"_qs, u"1"_qs)};
    proxy.busyCount = 2; // the listing twice
    const SyncOutcome outcome = list.sync();
    QVERIFY2(outcome.ok, qPrintable(outcome.failure.text));
    QCOMPARE(outcome.sent, 1);
    QCOMPARE(proxy.busyCount, 0);

    // More 503s than attempts: the sync fails and changes nothing.
    list.rows.push_back(person(u"严"_qs, u"谨"_qs, u"2"_qs));
    proxy.busyCount = 3;
    const SyncOutcome failed = list.sync();
    QVERIFY(!failed.ok);
    QCOMPARE(failed.failure.status, 503);
    QCOMPARE(int(list.state.entries.size()), 1);
}

// A request nobody answers times out and is tried again.
void tst_SyncFaults::silentServerTimesOut()
{
    DavTestServer server{DavTestServer::Xandikos};
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    DavProxy proxy(server.port());
    QVERIFY(proxy.start());
    ListSide list(proxy.url(server.addressBook()), server.user(), server.password());
    list.client.transport().setTimeout(300);
    list.client.transport().setRetry(3, 20);
    list.rows = {person(u"沈"_qs, u"默"_qs, u"1"_qs)};
    proxy.stallCount = 1;
    const SyncOutcome outcome = list.sync();
    QVERIFY2(outcome.ok, qPrintable(outcome.failure.text));
    QCOMPARE(outcome.sent, 1);
    QCOMPARE(proxy.stallCount, 0);
}

// Cancel while the cards go out: the sync ends as cancelled with nothing
// for the list, and the next one finishes without duplicates.
void tst_SyncFaults::cancelledMidway()
{
    DavTestServer server{DavTestServer::Xandikos};
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    DavProxy proxy(server.port());
    QVERIFY(proxy.start());
    ListSide list(proxy.url(server.addressBook()), server.user(), server.password());
    for (int i = 0; i < 6; ++i)
        list.rows.push_back(person(u"韩"_qs, QString::number(i)));
    SyncEngine engine(list.client);
    proxy.beforeRelay = [&](const QByteArray &verb, const QByteArray &) {
        if (verb == "PUT" && proxy.puts == 2)
            engine.cancel();
    };
    const SyncOutcome cancelled = waitFor<SyncOutcome>([&](auto done) { engine.start(list.rows, list.state, list.questions, done); });
    QVERIFY(!cancelled.ok);
    QVERIFY(cancelled.cancelled);
    QVERIFY(cancelled.setRows.empty() && cancelled.addRows.empty() && cancelled.removeRows.empty());

    proxy.beforeRelay = nullptr;
    const SyncOutcome next = list.sync();
    QVERIFY2(next.ok, qPrintable(next.failure.text));
    PhoneSide phone(server.addressBook(), server.user(), server.password());
    QCOMPARE(int(phone.cards().size()), 6);
    QCOMPARE(int(list.rows.size()), 6);
    QCOMPARE(int(list.state.entries.size()), 6);
}

QTEST_GUILESS_MAIN(tst_SyncFaults)
#include "tst_syncfaults.moc"
