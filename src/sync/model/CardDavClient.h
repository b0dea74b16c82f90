#pragma once

#include "sync/model/DavTransport.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

struct DavMultiStatus;

// What went wrong with a call, for the user and for the caller's decisions.
struct DavFailure
{
    DavFault fault = DavFault::None;
    int status = 0;
    QString text;
    QString fingerprint; // a refused certificate's, for the question whether to trust it
    bool failed() const { return fault != DavFault::None || !text.isEmpty(); }
};

struct AddressBook
{
    QUrl url; // ends with '/'
    QString name;
    bool syncCollection = false; // the server offers the sync-collection report on it
};

struct Discovery
{
    DavFailure failure;
    std::vector<AddressBook> books;
};

struct CardETag
{
    QString href; // as the server wrote it
    QString etag;
};

// The cards of a book that changed since a sync token, or (full) every card
// the book holds with its ETag.
struct BookChanges
{
    DavFailure failure;
    bool full = false; // `changed` lists every card; cards missing from it are gone
    std::vector<CardETag> changed;
    QStringList removed; // hrefs, only when not full
    QString token;       // the token to ask with next time; empty without sync-collection
};

struct FetchedCard
{
    QString href;
    QString etag;
    QByteArray data;
};

struct FetchedCards
{
    DavFailure failure;
    std::vector<FetchedCard> cards;
};

struct WriteResult
{
    DavFailure failure;
    bool conflict = false; // 412: the card on the server is not the one the request assumed
    QString etag;          // the new ETag; empty when the server sent none
};

// A CardDAV client (RFC 6352, 6578, 6764) over DavTransport. Every call is
// asynchronous and answers through its callback on this thread.
class CardDavClient : public QObject
{
    Q_OBJECT

public:
    explicit CardDavClient(QObject *parent = nullptr);

    DavTransport &transport() { return *m_transport; }

    // From a URL the user typed (a host, a principal, a home set or a book):
    // /.well-known/carddav, current-user-principal, addressbook-home-set,
    // then the books in the home set.
    void discover(const QUrl &url, std::function<void(Discovery)> done);

    // sync-collection with `token` when `useSyncReport`, else (or when the
    // server refuses the report or the token) a PROPFIND of every card's ETag.
    void changes(const QUrl &book, const QString &token, bool useSyncReport, std::function<void(BookChanges)> done);

    // addressbook-multiget, `batch` cards per request, several requests at
    // once; answers when all are in.
    void fetch(const QUrl &book, const QStringList &hrefs, std::function<void(FetchedCards)> done, int batch = 100);

    // PUT: `ifMatch` the ETag the card had (empty: a new card, If-None-Match: *).
    void put(const QUrl &card, const QByteArray &vcard, const QString &ifMatch, std::function<void(WriteResult)> done);
    // DELETE with If-Match.
    void remove(const QUrl &card, const QString &ifMatch, std::function<void(WriteResult)> done);

    void cancel() { m_transport->cancelAll(); }

private:
    void propfind(const QUrl &url, int depth, const QByteArray &body, std::function<void(DavFailure, DavMultiStatus, QUrl)> done);
    void discoverAt(QList<QUrl> candidates, std::function<void(Discovery)> done, DavFailure last);
    void listBooks(const QUrl &home, std::function<void(Discovery)> done);
    void listETags(const QUrl &book, std::function<void(BookChanges)> done);

    DavTransport *m_transport = nullptr;
};

// The failure an answer stands for: a transport fault, or a status that is
// not 2xx (`expected` lists further acceptable statuses).
DavFailure failureOf(const DavAnswer &answer);
