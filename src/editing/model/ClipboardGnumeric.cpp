#include "editing/model/ClipboardGnumeric.h"

#include <QString>

namespace ClipboardGnumeric {

namespace {

// Text as XML character data, or an attribute value; characters XML 1.0
// cannot hold at all (control characters other than Tab, LF and CR) are
// left out rather than making the whole range unreadable.
void appendEscaped(QString &out, QStringView text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\r': out += u"&#13;"; break;
        default:
            if (c.unicode() < 0x20 && c != u'\t' && c != u'\n')
                break;
            if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                break;
            out += c;
        }
    }
}

// gnumeric's value type of a string.
constexpr int kStringValue = 60;

} // namespace

QByteArray encode(int rows, int cols, const std::function<QStringView(int row, int col)> &cell)
{
    QString out = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gnm:ClipboardRange xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\" xmlns=\"http://www.gnumeric.org/v10.dtd\" "
        "Cols=\"%1\" Rows=\"%2\" BaseCol=\"0\" BaseRow=\"0\">\n"
        "  <gnm:Styles>\n"
        "    <gnm:StyleRegion startCol=\"0\" startRow=\"0\" endCol=\"%3\" endRow=\"%4\">\n"
        "      <gnm:Style HAlign=\"GNM_HALIGN_GENERAL\" VAlign=\"GNM_VALIGN_BOTTOM\" WrapText=\"0\" Format=\"@\"/>\n"
        "    </gnm:StyleRegion>\n"
        "  </gnm:Styles>\n"
        "  <gnm:Cells>\n")
                      .arg(cols)
                      .arg(rows)
                      .arg(std::max(cols - 1, 0))
                      .arg(std::max(rows - 1, 0));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QStringView text = cell(r, c);
            if (text.isEmpty())
                continue;
            out += QStringLiteral("    <gnm:Cell Row=\"%1\" Col=\"%2\" ValueType=\"%3\">").arg(r).arg(c).arg(kStringValue);
            appendEscaped(out, text);
            out += u"</gnm:Cell>\n";
        }
    }
    out += u"  </gnm:Cells>\n</gnm:ClipboardRange>\n";
    return out.toUtf8();
}

} // namespace ClipboardGnumeric
