#include "FuzzSupport.h"

#include <QStringDecoder>

#include <cstdio>
#include <cstdlib>
#include <vector>

void fuzzFailure(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

QString fuzzText(const uint8_t *data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(data[i] | data[i + 1] << 8));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

bool isAsciiOrGb2312(QStringView text)
{
    static const std::vector<bool> gb2312 = [] {
        std::vector<bool> in(0x10000, false);
        QStringDecoder decoder("GB18030");
        for (int lead = 0xA1; lead <= 0xF7; ++lead) {
            for (int trail = 0xA1; trail <= 0xFE; ++trail) {
                if (lead >= 0xAA && lead <= 0xAF)
                    continue;
                const char pair[2] = {char(lead), char(trail)};
                const QString c = decoder.decode(QByteArrayView(pair, 2));
                if (c.size() == 1 && !(c[0].unicode() >= 0xE000 && c[0].unicode() <= 0xF8FF)
                    && !(lead == 0xD7 && trail >= 0xFA)) {
                    in[c[0].unicode()] = true;
                }
            }
        }
        in[0x20AC] = true;
        return in;
    }();
    for (QChar c : text) {
        if (c.unicode() >= 0x80 && !gb2312[c.unicode()])
            return false;
    }
    return true;
}

std::vector<PackedRow> fuzzRows(QStringView text, int fields)
{
    std::vector<PackedRow> rows;
    PackedRowBuilder row;
    qsizetype from = 0;
    for (;;) {
        const qsizetype cut = text.indexOf(QChar(1), from);
        row.append(text.sliced(from, (cut < 0 ? text.size() : cut) - from));
        if (row.cellCount() == fields)
            rows.push_back(row.take());
        if (cut < 0)
            break;
        from = cut + 1;
    }
    if (row.cellCount() > 0) {
        while (row.cellCount() < fields)
            row.append({});
        rows.push_back(row.take());
    }
    return rows;
}
