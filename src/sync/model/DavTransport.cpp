#include "sync/model/DavTransport.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>

namespace {

QString fingerprintOf(const QSslCertificate &certificate)
{
    const QByteArray digest = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QString text;
    for (qsizetype i = 0; i < digest.size(); i += 2) {
        if (i)
            text += QLatin1Char(':');
        text += QLatin1String(digest.mid(i, 2));
    }
    return text;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

DavTransport::DavTransport(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    // No cookies, no cache, no proxy from the environment for loopback: each
    // request stands alone.
    m_network->setCookieJar(nullptr);
}

DavTransport::~DavTransport()
{
    for (auto &[id, job] : m_jobs)
        if (job->reply) {
            job->reply->disconnect(this);
            job->reply->abort();
            job->reply->deleteLater();
        }
}

void DavTransport::setCredentials(const QString &user, const QString &password)
{
    m_authorization = user.isEmpty() ? QByteArray()
                                     : "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

bool DavTransport::isSafeUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = url.host();
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void DavTransport::send(const DavRequest &request, Handler done)
{
    auto job = std::make_unique<Job>();
    job->request = request;
    // A password written into the URL would travel outside the header and
    // show in error texts.
    job->request.url.setUserInfo(QString());
    job->done = std::move(done);
    const quint64 id = m_nextId++;
    m_jobs.emplace(id, std::move(job));
    m_queue.push_back(id);
    pump();
}

void DavTransport::cancelAll()
{
    std::vector<Handler> handlers;
    for (auto &[id, job] : m_jobs) {
        if (job->reply) {
            job->reply->disconnect(this);
            job->reply->abort();
            job->reply->deleteLater();
        }
        handlers.push_back(std::move(job->done));
    }
    m_jobs.clear();
    m_queue.clear();
    m_inFlight = 0;
    DavAnswer cancelled;
    cancelled.fault = DavFault::Cancelled;
    cancelled.errorText = QStringLiteral("同步已取消");
    for (Handler &h : handlers)
        if (h)
            h(cancelled);
}

void DavTransport::pump()
{
    while (m_inFlight < m_parallel && !m_queue.empty()) {
        const quint64 id = m_queue.front();
        m_queue.pop_front();
        if (m_jobs.count(id))
            start(id);
    }
}

void DavTransport::start(quint64 id)
{
    Job &job = *m_jobs.at(id);
    if (!isSafeUrl(job.request.url)) {
        DavAnswer answer;
        answer.fault = DavFault::Insecure;
        answer.url = job.request.url;
        answer.errorText = QStringLiteral("只允许 https 地址（本机除外）: ") + job.request.url.toDisplayString();
        complete(id, answer);
        return;
    }
    QNetworkRequest request(job.request.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(m_timeoutMs);
    // HTTP/1.1 over HTTPS as over loopback: the path the tests cover, and a
    // few requests in flight gain nothing from HTTP/2.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Fonaro CardDAV"));
    if (!m_authorization.isEmpty())
        request.setRawHeader("Authorization", m_authorization);
    if (!job.request.contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, job.request.contentType);
    for (const auto &[name, value] : job.request.headers)
        request.setRawHeader(name, value);
    job.fingerprint.clear();
    QNetworkReply *reply = m_network->sendCustomRequest(request, job.request.verb, job.request.body);
    job.reply = reply;
    ++m_inFlight;
    connect(reply, &QNetworkReply::sslErrors, this, [this, id, reply](const QList<QSslError> &errors) {
        auto it = m_jobs.find(id);
        if (it == m_jobs.end())
            return;
        const QSslCertificate peer = reply->sslConfiguration().peerCertificate();
        const QString fingerprint = fingerprintOf(peer.isNull() && !errors.isEmpty() ? errors.first().certificate() : peer);
        if (m_accepted.contains(fingerprint))
            reply->ignoreSslErrors(errors);
        else
            it->second->fingerprint = fingerprint;
    });
    connect(reply, &QNetworkReply::finished, this, [this, id] { finished(id); });
}

void DavTransport::finished(quint64 id)
{
    // Called from the network's event loop: running out of memory must end
    // the request, not unwind through Qt.
    try {
        handleFinished(id);
    } catch (const std::bad_alloc &) {
        DavAnswer answer;
        answer.fault = DavFault::Network;
        answer.errorText = QStringLiteral("内存不足");
        complete(id, answer);
    }
    pump();
}

void DavTransport::handleFinished(quint64 id)
{
    auto it = m_jobs.find(id);
    if (it == m_jobs.end())
        return;
    Job &job = *it->second;
    QNetworkReply *reply = job.reply;
    job.reply = nullptr;
    --m_inFlight;
    reply->deleteLater();

    DavAnswer answer;
    answer.url = job.request.url;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();

    if (!job.fingerprint.isEmpty()) {
        answer.fault = DavFault::Certificate;
        answer.fingerprint = job.fingerprint;
        answer.errorText = QStringLiteral("服务器的证书无法验证（SHA-256 指纹 %1）").arg(job.fingerprint);
        complete(id, answer);
    } else if (answer.status == 0) {
        answer.fault = DavFault::Network;
        answer.errorText = QStringLiteral("无法连接服务器: ") + reply->errorString();
        if (error == QNetworkReply::SslHandshakeFailedError) {
            answer.fault = DavFault::Certificate;
            complete(id, answer);
        } else {
            retryOrFail(id, answer);
        }
    } else if (isRedirect(answer.status)) {
        const QUrl target = job.request.url.resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        if (++job.redirects > 5 || !target.isValid()) {
            answer.fault = DavFault::Network;
            answer.errorText = QStringLiteral("服务器转向太多次");
            complete(id, answer);
            return;
        }
        // The password goes only to the server it was given for.
        const QUrl from = job.request.url;
        if (target.scheme() != from.scheme() || target.host().compare(from.host(), Qt::CaseInsensitive) != 0
            || target.port(-1) != from.port(-1)) {
            answer.fault = DavFault::Insecure;
            answer.url = target;
            answer.errorText = QStringLiteral("服务器转到了另一个地址 %1，请直接输入这个地址").arg(target.toDisplayString(QUrl::RemoveUserInfo));
            complete(id, answer);
            return;
        }
        job.request.url = target;
        job.request.url.setUserInfo(QString());
        m_queue.push_front(id);
    } else if (answer.status == 401) {
        answer.fault = DavFault::Auth;
        answer.errorText = QStringLiteral("服务器不接受这个用户名和密码");
        complete(id, answer);
    } else if (answer.status == 503) {
        answer.body = reply->readAll();
        answer.errorText = QStringLiteral("服务器暂时无法服务 (503)");
        bool ok = false;
        const int seconds = reply->rawHeader("Retry-After").trimmed().toInt(&ok);
        retryOrFail(id, answer, ok ? std::clamp(seconds, 0, 30) * 1000 : -1);
    } else {
        answer.body = reply->readAll();
        answer.etag = reply->rawHeader("ETag");
        complete(id, answer);
    }
}

void DavTransport::retryOrFail(quint64 id, DavAnswer answer, int pauseMs)
{
    Job &job = *m_jobs.at(id);
    if (++job.attempt >= m_attempts) {
        complete(id, answer);
        return;
    }
    const int pause = pauseMs >= 0 ? pauseMs : m_firstPauseMs << (job.attempt - 1);
    QTimer::singleShot(pause, this, [this, id] {
        if (!m_jobs.count(id))
            return;
        m_queue.push_front(id);
        pump();
    });
}

void DavTransport::complete(quint64 id, DavAnswer answer)
{
    auto it = m_jobs.find(id);
    if (it == m_jobs.end())
        return;
    Handler done = std::move(it->second->done);
    m_jobs.erase(it);
    if (done)
        done(answer);
}
