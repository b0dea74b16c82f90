#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// One <response> of a WebDAV multistatus, with the properties this client
// asks for. Only properties in a propstat with status 200 are taken.
struct DavResource
{
    QString href;          // as the server wrote it (percent-encoded path)
    int status = 200;      // the response's own status (404 for a card gone from a sync report)
    QString etag;
    QByteArray addressData;
    QStringList resourceTypes; // local names: "collection", "addressbook", "principal"
    QString displayName;
    QString principalHref;     // current-user-principal
    QStringList homeSetHrefs;  // addressbook-home-set
    bool syncCollection = false; // supported-report-set names sync-collection
};

struct DavMultiStatus
{
    bool ok = false; // well-formed multistatus
    QString error;
    QString syncToken; // the report's own sync-token
    std::vector<DavResource> responses;
};

DavMultiStatus parseMultiStatus(const QByteArray &xml);

// Bodies of the requests the client sends.
namespace DavBody {
// PROPFIND Depth 0 on a URL the user gave or a principal.
QByteArray findPrincipal();
// PROPFIND Depth 1 on the home set: the address books in it.
QByteArray listAddressBooks();
// PROPFIND Depth 1 on a book: every card's ETag.
QByteArray listETags();
QByteArray syncCollection(const QString &token);
QByteArray multiget(const QStringList &hrefs);
} // namespace DavBody

// An address-book member's path, percent-decoded, the key under which the
// sync state and the engine know a card.
QString hrefKey(const QString &href);
