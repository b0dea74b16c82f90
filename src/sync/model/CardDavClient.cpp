#include "sync/model/CardDavClient.h"

#include "sync/model/DavXml.h"

#include <memory>

namespace {

QUrl withSlash(QUrl url)
{
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        url.setPath(path + QLatin1Char('/'));
    return url;
}

// Faults that another URL or another try would not cure.
bool isFinal(const DavFailure &failure)
{
    return failure.fault == DavFault::Auth || failure.fault == DavFault::Certificate
        || failure.fault == DavFault::Insecure || failure.fault == DavFault::Cancelled;
}

bool sameServer(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

// A member the server names must lie inside the book, on the same server:
// an href pointing elsewhere would have us send the password there.
bool isInBook(const QUrl &book, const QString &href)
{
    const QUrl url = book.resolved(QUrl(href));
    return sameServer(url, book) && hrefKey(url.path()).startsWith(hrefKey(book.path()));
}

// The principal, home set and books a server names are followed only on
// that server.
DavFailure elsewhere(const QUrl &url)
{
    DavFailure failure;
    failure.fault = DavFault::Insecure;
    failure.text = QStringLiteral("服务器指向了另一个地址 %1，请直接输入这个地址").arg(url.toDisplayString(QUrl::RemoveUserInfo));
    return failure;
}

QString quotedIfNeeded(const QString &etag)
{
    return etag.startsWith(QLatin1Char('"')) || etag.startsWith(u"W/") ? etag : QLatin1Char('"') + etag + QLatin1Char('"');
}

} // namespace

DavFailure failureOf(const DavAnswer &answer)
{
    DavFailure failure;
    failure.fault = answer.fault;
    failure.status = answer.status;
    failure.fingerprint = answer.fingerprint;
    if (answer.fault != DavFault::None)
        failure.text = answer.errorText;
    else if (answer.status / 100 != 2)
        failure.text = QStringLiteral("服务器回答 %1（%2）").arg(answer.status).arg(answer.url.toDisplayString());
    return failure;
}

CardDavClient::CardDavClient(QObject *parent) : QObject(parent), m_transport(new DavTransport(this)) {}

void CardDavClient::propfind(const QUrl &url, int depth, const QByteArray &body,
                             std::function<void(DavFailure, DavMultiStatus, QUrl)> done)
{
    DavRequest request;
    request.verb = "PROPFIND";
    request.url = url;
    request.body = body;
    request.contentType = "application/xml; charset=utf-8";
    request.headers = {{"Depth", QByteArray::number(depth)}};
    m_transport->send(request, [done = std::move(done)](const DavAnswer &answer) {
        DavFailure failure = failureOf(answer);
        DavMultiStatus status;
        if (!failure.failed()) {
            status = parseMultiStatus(answer.body);
            if (!status.ok)
                failure.text = status.error;
        }
        done(failure, std::move(status), answer.url);
    });
}

void CardDavClient::discover(const QUrl &url, std::function<void(Discovery)> done)
{
    const QUrl wellKnown = url.resolved(QUrl(QStringLiteral("/.well-known/carddav")));
    QList<QUrl> candidates;
    if (url.path().isEmpty() || url.path() == u"/")
        candidates = {wellKnown, withSlash(url)};
    else
        candidates = {url, wellKnown};
    discoverAt(candidates, std::move(done), DavFailure());
}

void CardDavClient::discoverAt(QList<QUrl> candidates, std::function<void(Discovery)> done, DavFailure last)
{
    if (candidates.isEmpty()) {
        Discovery result;
        result.failure = last;
        if (!result.failure.failed())
            result.failure.text = QStringLiteral("在这个地址找不到通讯录");
        done(std::move(result));
        return;
    }
    const QUrl url = candidates.takeFirst();
    propfind(url, 0, DavBody::findPrincipal(),
             [this, candidates, done = std::move(done)](DavFailure failure, DavMultiStatus status, QUrl answered) mutable {
                 if (failure.failed()) {
                     if (isFinal(failure)) {
                         done(Discovery{failure, {}});
                         return;
                     }
                     discoverAt(candidates, std::move(done), failure);
                     return;
                 }
                 DavResource found;
                 for (const DavResource &r : status.responses) {
                     if (hrefKey(r.href) == hrefKey(answered.path()) || status.responses.size() == 1) {
                         found = r;
                         break;
                     }
                 }
                 const QUrl home = found.homeSetHrefs.isEmpty() ? QUrl() : withSlash(answered.resolved(QUrl(found.homeSetHrefs.first())));
                 const QUrl principal = found.principalHref.isEmpty() ? QUrl() : answered.resolved(QUrl(found.principalHref));
                 if (found.resourceTypes.contains(u"addressbook")) {
                     listBooks(answered, std::move(done));
                 } else if (!home.isEmpty()) {
                     if (!sameServer(home, answered))
                         done(Discovery{elsewhere(home), {}});
                     else
                         listBooks(home, std::move(done));
                 } else if (!principal.isEmpty()) {
                     if (!sameServer(principal, answered)) {
                         done(Discovery{elsewhere(principal), {}});
                         return;
                     }
                     propfind(principal, 0, DavBody::findPrincipal(),
                              [this, principal, candidates, done = std::move(done)](DavFailure failure, DavMultiStatus status, QUrl) mutable {
                                  if (!failure.failed())
                                      for (const DavResource &r : status.responses)
                                          if (!r.homeSetHrefs.isEmpty()) {
                                              const QUrl home = withSlash(principal.resolved(QUrl(r.homeSetHrefs.first())));
                                              if (!sameServer(home, principal))
                                                  done(Discovery{elsewhere(home), {}});
                                              else
                                                  listBooks(home, std::move(done));
                                              return;
                                          }
                                  if (isFinal(failure)) {
                                      done(Discovery{failure, {}});
                                      return;
                                  }
                                  discoverAt(candidates, std::move(done), failure);
                              });
                 } else {
                     discoverAt(candidates, std::move(done), DavFailure());
                 }
             });
}

void CardDavClient::listBooks(const QUrl &home, std::function<void(Discovery)> done)
{
    propfind(home, 1, DavBody::listAddressBooks(), [done = std::move(done)](DavFailure failure, DavMultiStatus status, QUrl answered) {
        Discovery result;
        result.failure = failure;
        for (const DavResource &r : status.responses) {
            if (!r.resourceTypes.contains(u"addressbook"))
                continue;
            AddressBook book;
            book.url = withSlash(answered.resolved(QUrl(r.href)));
            if (!sameServer(book.url, answered))
                continue;
            book.name = r.displayName.isEmpty() ? hrefKey(r.href).section(QLatin1Char('/'), -2, -2) : r.displayName;
            book.syncCollection = r.syncCollection;
            result.books.push_back(book);
        }
        if (!failure.failed() && result.books.empty())
            result.failure.text = QStringLiteral("服务器上没有通讯录");
        done(std::move(result));
    });
}

void CardDavClient::changes(const QUrl &book, const QString &token, bool useSyncReport, std::function<void(BookChanges)> done)
{
    if (!useSyncReport) {
        listETags(book, std::move(done));
        return;
    }
    DavRequest request;
    request.verb = "REPORT";
    request.url = book;
    request.body = DavBody::syncCollection(token);
    request.contentType = "application/xml; charset=utf-8";
    request.headers = {{"Depth", "0"}};
    m_transport->send(request, [this, book, token, done = std::move(done)](const DavAnswer &answer) mutable {
        DavFailure failure = failureOf(answer);
        if (failure.failed() && !isFinal(failure) && answer.fault == DavFault::None
            && (answer.status / 100 == 4 || answer.status == 500 || answer.status == 501)) {
            // An expired or unknown token (403/409 valid-sync-token; some
            // servers fail with 500 instead), or a server without the
            // report: start over from every card. A busy server (503,
            // retried already) or a broken gateway is a failure instead.
            if (!token.isEmpty())
                changes(book, QString(), true, std::move(done));
            else
                listETags(book, std::move(done));
            return;
        }
        BookChanges result;
        result.failure = failure;
        result.full = token.isEmpty();
        if (!failure.failed()) {
            const DavMultiStatus status = parseMultiStatus(answer.body);
            if (!status.ok) {
                result.failure.text = status.error;
            } else {
                result.token = status.syncToken;
                const QString self = hrefKey(book.path());
                for (const DavResource &r : status.responses) {
                    if (hrefKey(r.href) == self || !isInBook(book, r.href))
                        continue;
                    if (r.status == 404)
                        result.removed.append(r.href);
                    else if (!r.etag.isEmpty())
                        result.changed.push_back({r.href, r.etag});
                }
            }
        }
        done(std::move(result));
    });
}

void CardDavClient::listETags(const QUrl &book, std::function<void(BookChanges)> done)
{
    propfind(book, 1, DavBody::listETags(), [book, done = std::move(done)](DavFailure failure, DavMultiStatus status, QUrl) {
        BookChanges result;
        result.failure = failure;
        result.full = true;
        const QString self = hrefKey(book.path());
        for (const DavResource &r : status.responses)
            if (hrefKey(r.href) != self && isInBook(book, r.href) && !r.resourceTypes.contains(u"collection") && !r.etag.isEmpty())
                result.changed.push_back({r.href, r.etag});
        done(std::move(result));
    });
}

void CardDavClient::fetch(const QUrl &book, const QStringList &hrefs, std::function<void(FetchedCards)> done, int batch)
{
    struct Gather
    {
        FetchedCards result;
        int pending = 0;
        std::function<void(FetchedCards)> done;
    };
    auto gather = std::make_shared<Gather>();
    gather->done = std::move(done);
    if (hrefs.isEmpty()) {
        gather->done(std::move(gather->result));
        return;
    }
    batch = std::max(1, batch);
    gather->pending = int((hrefs.size() + batch - 1) / batch);
    for (qsizetype at = 0; at < hrefs.size(); at += batch) {
        DavRequest request;
        request.verb = "REPORT";
        request.url = book;
        request.body = DavBody::multiget(hrefs.mid(at, batch));
        request.contentType = "application/xml; charset=utf-8";
        request.headers = {{"Depth", "1"}};
        m_transport->send(request, [gather, book](const DavAnswer &answer) {
            const DavFailure failure = failureOf(answer);
            if (failure.failed() && !gather->result.failure.failed())
                gather->result.failure = failure;
            if (!failure.failed()) {
                const DavMultiStatus status = parseMultiStatus(answer.body);
                if (!status.ok && !gather->result.failure.failed())
                    gather->result.failure.text = status.error;
                for (const DavResource &r : status.responses)
                    if (r.status / 100 == 2 && !r.addressData.isEmpty() && isInBook(book, r.href))
                        gather->result.cards.push_back({r.href, r.etag, r.addressData});
            }
            if (--gather->pending == 0)
                gather->done(std::move(gather->result));
        });
    }
}

void CardDavClient::put(const QUrl &card, const QByteArray &vcard, const QString &ifMatch, std::function<void(WriteResult)> done)
{
    DavRequest request;
    request.verb = "PUT";
    request.url = card;
    request.body = vcard;
    request.contentType = "text/vcard; charset=utf-8";
    if (ifMatch.isEmpty())
        request.headers = {{"If-None-Match", "*"}};
    else
        request.headers = {{"If-Match", quotedIfNeeded(ifMatch).toUtf8()}};
    m_transport->send(request, [done = std::move(done)](const DavAnswer &answer) {
        WriteResult result;
        result.conflict = answer.fault == DavFault::None && answer.status == 412;
        if (!result.conflict)
            result.failure = failureOf(answer);
        result.etag = QString::fromUtf8(answer.etag);
        done(std::move(result));
    });
}

void CardDavClient::remove(const QUrl &card, const QString &ifMatch, std::function<void(WriteResult)> done)
{
    DavRequest request;
    request.verb = "DELETE";
    request.url = card;
    request.headers = {{"If-Match", quotedIfNeeded(ifMatch).toUtf8()}};
    m_transport->send(request, [done = std::move(done)](const DavAnswer &answer) {
        WriteResult result;
        result.conflict = answer.fault == DavFault::None && answer.status == 412;
        // A card that is gone already is what the delete wanted.
        if (!result.conflict && !(answer.fault == DavFault::None && answer.status == 404))
            result.failure = failureOf(answer);
        done(std::move(result));
    });
}
