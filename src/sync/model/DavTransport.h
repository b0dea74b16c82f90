#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>

#include <deque>
#include <map>
#include <memory>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Why a request brought no answer from the server.
enum class DavFault {
    None,
    Network,      // connection refused, dropped, timed out (after the retries)
    Auth,         // 401: user name or password wrong
    Certificate,  // a certificate that does not verify and whose fingerprint was not accepted
    Insecure,     // plain http to another machine, or a redirect to another server
    Cancelled,
};

struct DavRequest
{
    QByteArray verb;
    QUrl url;
    QByteArray body;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
};

struct DavAnswer
{
    DavFault fault = DavFault::None;
    int status = 0;      // the HTTP status when the server answered
    QByteArray body;
    QByteArray etag;     // the ETag header, as sent (quotes included)
    QUrl url;            // the URL that answered (after redirects)
    QString errorText;   // for the user; never holds the password
    QString fingerprint; // SHA-256 of a refused certificate, hex with ':'
};

// HTTP for the CardDAV client: Basic authentication on every request, a few
// requests in flight at a time, retries with growing pauses when a request
// times out, the connection drops or the server answers 503, redirects
// followed with the same method (at most five). HTTPS with the system's
// certificates; a certificate that does not verify is accepted only when its
// SHA-256 fingerprint is among those the user accepted; plain http only to
// this machine (loopback), so the password never crosses a network in clear.
class DavTransport : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const DavAnswer &)>;

    explicit DavTransport(QObject *parent = nullptr);
    ~DavTransport() override;

    void setCredentials(const QString &user, const QString &password);
    void setAcceptedFingerprints(const QSet<QString> &fingerprints) { m_accepted = fingerprints; }
    // Requests in flight at once (at least 1).
    void setParallel(int count) { m_parallel = std::max(1, count); }
    // A request that sends or receives nothing for this long is given up
    // (and retried).
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // The first pause before a retry; each further retry waits twice as long.
    void setRetry(int attempts, int firstPauseMs)
    {
        m_attempts = attempts;
        m_firstPauseMs = firstPauseMs;
    }

    // Queues a request; `done` runs on this thread with the answer.
    void send(const DavRequest &request, Handler done);
    // Ends every queued and running request; their handlers see Cancelled.
    void cancelAll();

    // True when `url` may carry the password: https, or http to loopback.
    static bool isSafeUrl(const QUrl &url);

private:
    struct Job
    {
        DavRequest request;
        Handler done;
        int attempt = 0;
        int redirects = 0;
        QNetworkReply *reply = nullptr;
        QString fingerprint; // of a certificate refused during this attempt
    };

    void pump();
    void start(quint64 id);
    void finished(quint64 id);
    void handleFinished(quint64 id);
    void complete(quint64 id, DavAnswer answer);
    // Tries again after a pause, or gives up with `answer` when no attempt is left.
    void retryOrFail(quint64 id, DavAnswer answer, int pauseMs = -1);

    QNetworkAccessManager *m_network = nullptr;
    QByteArray m_authorization;
    QSet<QString> m_accepted;
    int m_parallel = 4;
    int m_timeoutMs = 30000;
    int m_attempts = 4;
    int m_firstPauseMs = 500;
    quint64 m_nextId = 1;
    std::map<quint64, std::unique_ptr<Job>> m_jobs;
    std::deque<quint64> m_queue;
    int m_inFlight = 0;
};
