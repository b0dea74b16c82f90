#include "files/format/VCardFolding.h"

#include <QVarLengthArray>

void appendFoldedVCardLine(QByteArray &out, QByteArrayView line)
{
    qsizetype at = 0;
    qsizetype room = kVCardLineOctets;
    while (line.size() - at > room) {
        qsizetype cut = at + room;
        while (cut > at + 1 && (quint8(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.sliced(at, cut - at);
        out += "\r\n ";
        at = cut;
        room = kVCardLineOctets - 1;
    }
    out += line.sliced(at);
    out += "\r\n";
}

void foldVCardLineInPlace(QByteArray &out, qsizetype start)
{
    if (out.size() - start <= kVCardLineOctets) {
        out += "\r\n";
        return;
    }
    const QVarLengthArray<char, 1024> line(out.constData() + start, out.constData() + out.size());
    out.truncate(start);
    appendFoldedVCardLine(out, QByteArrayView(line.constData(), line.size()));
}
