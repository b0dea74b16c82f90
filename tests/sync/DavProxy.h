#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// An HTTP relay on 127.0.0.1 in front of a test server that misbehaves on
// purpose: it can drop the ETag from PUT answers (as some servers do), cut
// answers off halfway (a dropped connection, after the server has acted on
// the request), and run a hook before it passes a request on. One request
// per connection: it answers with Connection: close.
class DavProxy : public QObject
{
    Q_OBJECT

public:
    explicit DavProxy(int upstreamPort, QObject *parent = nullptr);

    bool start();
    QUrl url(const QUrl &upstream) const; // the same path through the relay

    bool stripPutETag = false;
    int cutFrom = -1;  // requests numbered from 1; from this one on answers are cut off
    int cutCount = 0;  // how many are cut (then it relays faithfully again)
    int busyCount = 0;  // the next this many requests are answered 503 without being relayed
    int stallCount = 0; // the next this many are never answered (the connection stays open)
    std::function<void(const QByteArray &verb, const QByteArray &path)> beforeRelay;
    int requests = 0;
    int puts = 0;

private:
    void serve(QTcpSocket *client);
    void relay(QTcpSocket *client, QByteArray request, const QByteArray &verb, const QByteArray &path);

    QTcpServer m_server;
    int m_upstreamPort;
};
