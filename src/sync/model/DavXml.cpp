#include "sync/model/DavXml.h"

#include <QUrl>
#include <QXmlStreamReader>

namespace {

const QString kDav = QStringLiteral("DAV:");
const QString kCardDav = QStringLiteral("urn:ietf:params:xml:ns:carddav");

int statusCode(const QString &line)
{
    // "HTTP/1.1 404 Not Found"
    const QStringList words = line.simplified().split(QLatin1Char(' '));
    return words.size() >= 2 ? words[1].toInt() : 0;
}

// The text of every <href> inside the current element, up to its end.
QStringList readHrefs(QXmlStreamReader &xml)
{
    QStringList hrefs;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.namespaceUri() == kDav && xml.name() == u"href") {
                hrefs.append(xml.readElementText().trimmed());
            } else {
                ++depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return hrefs;
}

void skip(QXmlStreamReader &xml)
{
    xml.skipCurrentElement();
}

struct PropValues
{
    DavResource props;
    int status = 200;
};

void readProp(QXmlStreamReader &xml, DavResource &r)
{
    while (xml.readNextStartElement()) {
        const QStringView ns = xml.namespaceUri();
        const QStringView name = xml.name();
        if (ns == kDav && name == u"getetag") {
            r.etag = xml.readElementText().trimmed();
        } else if (ns == kCardDav && name == u"address-data") {
            r.addressData = xml.readElementText().toUtf8();
        } else if (ns == kDav && name == u"displayname") {
            r.displayName = xml.readElementText().trimmed();
        } else if (ns == kDav && name == u"resourcetype") {
            while (xml.readNextStartElement()) {
                r.resourceTypes.append(xml.name().toString());
                skip(xml);
            }
        } else if (ns == kDav && name == u"current-user-principal") {
            const QStringList hrefs = readHrefs(xml);
            if (!hrefs.isEmpty())
                r.principalHref = hrefs.first();
        } else if (ns == kCardDav && name == u"addressbook-home-set") {
            r.homeSetHrefs = readHrefs(xml);
        } else if (ns == kDav && name == u"supported-report-set") {
            // <supported-report><report><sync-collection/></report></supported-report>
            int depth = 1;
            while (depth > 0 && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement()) {
                    ++depth;
                    if (xml.namespaceUri() == kDav && xml.name() == u"sync-collection")
                        r.syncCollection = true;
                } else if (xml.isEndElement()) {
                    --depth;
                }
            }
        } else {
            skip(xml);
        }
    }
}

void readPropStat(QXmlStreamReader &xml, DavResource &r)
{
    DavResource found;
    int status = 200;
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() == kDav && xml.name() == u"prop")
            readProp(xml, found);
        else if (xml.namespaceUri() == kDav && xml.name() == u"status")
            status = statusCode(xml.readElementText());
        else
            skip(xml);
    }
    if (status / 100 != 2)
        return;
    if (!found.etag.isEmpty())
        r.etag = found.etag;
    if (!found.addressData.isEmpty())
        r.addressData = found.addressData;
    if (!found.displayName.isEmpty())
        r.displayName = found.displayName;
    r.resourceTypes += found.resourceTypes;
    if (!found.principalHref.isEmpty())
        r.principalHref = found.principalHref;
    r.homeSetHrefs += found.homeSetHrefs;
    r.syncCollection = r.syncCollection || found.syncCollection;
}

DavResource readResponse(QXmlStreamReader &xml)
{
    DavResource r;
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() == kDav && xml.name() == u"href")
            r.href = xml.readElementText().trimmed();
        else if (xml.namespaceUri() == kDav && xml.name() == u"status")
            r.status = statusCode(xml.readElementText());
        else if (xml.namespaceUri() == kDav && xml.name() == u"propstat")
            readPropStat(xml, r);
        else
            skip(xml);
    }
    return r;
}

QString escapedXml(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

DavMultiStatus parseMultiStatus(const QByteArray &bytes)
{
    DavMultiStatus out;
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.namespaceUri() != kDav || xml.name() != u"multistatus") {
        out.error = QStringLiteral("服务器的回答不是 WebDAV 多状态");
        return out;
    }
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() == kDav && xml.name() == u"response")
            out.responses.push_back(readResponse(xml));
        else if (xml.namespaceUri() == kDav && xml.name() == u"sync-token")
            out.syncToken = xml.readElementText().trimmed();
        else
            skip(xml);
    }
    if (xml.hasError()) {
        out.error = QStringLiteral("服务器的回答无法读取: ") + xml.errorString();
        out.responses.clear();
        return out;
    }
    out.ok = true;
    return out;
}

namespace DavBody {

QByteArray findPrincipal()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:prop>"
           "<d:current-user-principal/><d:resourcetype/><c:addressbook-home-set/>"
           "</d:prop></d:propfind>";
}

QByteArray listAddressBooks()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<d:propfind xmlns:d=\"DAV:\"><d:prop>"
           "<d:resourcetype/><d:displayname/><d:supported-report-set/>"
           "</d:prop></d:propfind>";
}

QByteArray listETags()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:getetag/></d:prop></d:propfind>";
}

QByteArray syncCollection(const QString &token)
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<d:sync-collection xmlns:d=\"DAV:\">";
    body += token.isEmpty() ? QByteArray("<d:sync-token/>")
                            : "<d:sync-token>" + escapedXml(token).toUtf8() + "</d:sync-token>";
    body += "<d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>";
    return body;
}

QByteArray multiget(const QStringList &hrefs)
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<c:addressbook-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                      "<d:prop><d:getetag/><c:address-data/></d:prop>";
    for (const QString &href : hrefs)
        body += "<d:href>" + escapedXml(href).toUtf8() + "</d:href>";
    body += "</c:addressbook-multiget>";
    return body;
}

} // namespace DavBody

QString hrefKey(const QString &href)
{
    return QUrl(href).path(QUrl::FullyDecoded);
}
