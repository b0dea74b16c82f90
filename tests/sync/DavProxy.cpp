#include "DavProxy.h"

#include <QPointer>
#include <QTcpSocket>

DavProxy::DavProxy(int upstreamPort, QObject *parent) : QObject(parent), m_upstreamPort(upstreamPort) {}

bool DavProxy::start()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *client = m_server.nextPendingConnection())
            serve(client);
    });
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl DavProxy::url(const QUrl &upstream) const
{
    QUrl url = upstream;
    url.setPort(m_server.serverPort());
    return url;
}

void DavProxy::serve(QTcpSocket *client)
{
    auto buffer = std::make_shared<QByteArray>();
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QTcpSocket::readyRead, this, [this, client, buffer] {
        *buffer += client->readAll();
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        QByteArray head = buffer->left(headEnd);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer->size() < headEnd + 4 + length)
            return;
        QByteArray body = buffer->mid(headEnd + 4, length);
        buffer->clear();
        QByteArrayList lines = head.split('\n');
        const QByteArrayList first = lines.value(0).trimmed().split(' ');
        QByteArray rewritten = lines.value(0).trimmed() + "\r\n";
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (!line.toLower().startsWith("connection:") && !line.isEmpty())
                rewritten += line + "\r\n";
        }
        rewritten += "Connection: close\r\n\r\n" + body;
        disconnect(client, &QTcpSocket::readyRead, this, nullptr);
        relay(client, rewritten, first.value(0), first.value(1));
    });
}

void DavProxy::relay(QTcpSocket *client, QByteArray request, const QByteArray &verb, const QByteArray &path)
{
    const int number = ++requests;
    if (verb == "PUT")
        ++puts;
    QPointer<QTcpSocket> guard(client);
    if (stallCount > 0) {
        --stallCount;
        return; // the client's timeout has to end it
    }
    if (busyCount > 0) {
        --busyCount;
        client->write("HTTP/1.1 503 Service Unavailable\r\nRetry-After: 0\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    if (beforeRelay)
        beforeRelay(verb, path);
    QTcpSocket upstream;
    upstream.connectToHost(QHostAddress::LocalHost, quint16(m_upstreamPort));
    if (!upstream.waitForConnected(5000) || !guard) {
        if (guard)
            client->abort();
        return;
    }
    upstream.write(request);
    QByteArray answer;
    while (upstream.waitForReadyRead(10000) || upstream.bytesAvailable())
        answer += upstream.readAll();
    answer += upstream.readAll();
    if (!guard)
        return;
    if (stripPutETag && verb == "PUT") {
        QByteArrayList lines = answer.left(answer.indexOf("\r\n\r\n")).split('\n');
        QByteArray kept;
        for (const QByteArray &line : lines)
            if (!line.toLower().startsWith("etag:"))
                kept += line + "\n";
        answer = kept.chopped(1) + answer.mid(answer.indexOf("\r\n\r\n"));
    }
    if (cutFrom > 0 && number >= cutFrom && number < cutFrom + cutCount) {
        client->write(answer.left(answer.size() / 2));
        client->flush();
        client->abort();
        return;
    }
    client->write(answer);
    client->disconnectFromHost();
}
