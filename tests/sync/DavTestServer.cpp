#include "DavTestServer.h"

#include "DavWait.h"

#include "sync/model/DavTransport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

int freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

DavTestServer::DavTestServer(Kind kind) : m_kind(kind) {}

DavTestServer::~DavTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

QString DavTestServer::start()
{
    // Tests run side by side: a free port may be taken again before the
    // server binds it, so a server that does not come up gets another.
    QString why;
    for (int attempt = 0; attempt < 3; ++attempt) {
        why = startOnce();
        if (why.isEmpty() || why.contains(u"not installed"))
            return why;
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    return why;
}

QString DavTestServer::startOnce()
{
    const QString program = QStandardPaths::findExecutable(name());
    if (program.isEmpty())
        return name() + QStringLiteral(" is not installed (scripts/setup installs it)");
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    m_port = freeLoopbackPort();
    const QString dir = m_dir.path();
    QStringList arguments;
    if (m_kind == Radicale) {
        const QString htpasswd = QStandardPaths::findExecutable(QStringLiteral("htpasswd"));
        if (htpasswd.isEmpty())
            return QStringLiteral("htpasswd (apache2-utils) is not installed");
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.setStandardOutputFile(QProcess::nullDevice());
        tool.start(htpasswd, {QStringLiteral("-c"), QStringLiteral("-b"), QStringLiteral("-m"), dir + QStringLiteral("/users"),
                          user(), password()});
        if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
            return QStringLiteral("htpasswd failed");
        QFile config(dir + QStringLiteral("/config"));
        if (!config.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the server's configuration");
        config.write(QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n"
                                    "[auth]\ntype = htpasswd\nhtpasswd_filename = %2/users\nhtpasswd_encryption = md5\ndelay = 0\n"
                                    "[rights]\ntype = owner_only\n"
                                    "[storage]\nfilesystem_folder = %2/collections\n"
                                    "[web]\ntype = none\n"
                                    "[logging]\nlevel = error\n")
                         .arg(m_port)
                         .arg(dir)
                         .toUtf8());
        config.close();
        arguments = {QStringLiteral("--config"), dir + QStringLiteral("/config")};
        m_bookPath = QStringLiteral("/anna/contacts/");
    } else {
        arguments = {QStringLiteral("-d"), dir, QStringLiteral("--defaults"), QStringLiteral("-l"), QStringLiteral("127.0.0.1"),
                     QStringLiteral("-p"), QString::number(m_port)};
        m_bookPath = QStringLiteral("/user/contacts/addressbook/");
    }
    // The server's log stays in its folder, out of the test's output.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(dir + QStringLiteral("/server.log"));
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(5000))
        return name() + QStringLiteral(" does not start");
    QDeadlineTimer deadline(15000);
    for (;;) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (socket.waitForConnected(200))
            break;
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return name() + QStringLiteral(" does not listen on port ") + QString::number(m_port);
        QThread::msleep(50);
    }
    if (m_kind == Radicale && !makeBook(m_bookPath))
        return QStringLiteral("cannot create an address book on radicale");
    return {};
}

QUrl DavTestServer::root() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

QUrl DavTestServer::addressBook() const
{
    return root().resolved(QUrl(m_bookPath));
}

bool DavTestServer::makeBook(const QString &path)
{
    DavTransport transport;
    transport.setCredentials(user(), password());
    DavRequest request;
    request.verb = "MKCOL";
    request.url = root().resolved(QUrl(path));
    request.contentType = "application/xml; charset=utf-8";
    request.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                   "<d:mkcol xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set><d:prop>"
                   "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype><d:displayname>通讯录</d:displayname>"
                   "</d:prop></d:set></d:mkcol>";
    const DavAnswer answer = waitFor<DavAnswer>([&](auto done) { transport.send(request, done); });
    return answer.status == 201;
}
