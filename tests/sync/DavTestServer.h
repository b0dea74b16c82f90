#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// A real CardDAV server for one test: Radicale (htpasswd authentication) or
// Xandikos (no authentication), on 127.0.0.1 and a free port, serving a
// fresh folder, stopped when the object goes.
class DavTestServer
{
public:
    enum Kind { Radicale, Xandikos };

    explicit DavTestServer(Kind kind);
    ~DavTestServer();

    // Empty when the server runs, else why not (a program missing, ...):
    // the test skips with it.
    QString start();

    QUrl root() const;         // http://127.0.0.1:port/
    QUrl addressBook() const;  // a fresh, empty book
    QString user() const { return QStringLiteral("anna"); }
    QString password() const { return QStringLiteral("geheim-7"); }
    int port() const { return m_port; }
    QString name() const { return m_kind == Radicale ? QStringLiteral("radicale") : QStringLiteral("xandikos"); }

    // Creates another empty book below the user's home (Radicale only needs
    // this; Xandikos brings one).
    bool makeBook(const QString &path);

private:
    QString startOnce();

    Kind m_kind;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_bookPath;
};

// A free TCP port on 127.0.0.1 (bound and released).
int freeLoopbackPort();
