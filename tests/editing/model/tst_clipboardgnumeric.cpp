#include "editing/model/ClipboardGnumeric.h"

#include <QStringList>
#include <QTest>
#include <QXmlStreamReader>

// The range gnumeric pastes from its own clipboard form: well-formed XML,
// every cell a string at its place, the region formatted as text. (Pasted
// into gnumeric under Xvfb, 0571… and 18-digit numbers stay as typed.)

using Rows = std::vector<QStringList>;

namespace {

struct Range
{
    int rows = -1;
    int cols = -1;
    QString format;
    Rows cells;
    bool allStrings = true;
    QString error;
};

Range readRange(const QByteArray &xml)
{
    Range range;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const auto attributes = reader.attributes();
        if (reader.name() == u"ClipboardRange") {
            range.rows = attributes.value(QLatin1String("Rows")).toInt();
            range.cols = attributes.value(QLatin1String("Cols")).toInt();
            range.cells.assign(size_t(std::max(range.rows, 0)), QStringList());
            for (QStringList &row : range.cells) {
                for (int c = 0; c < range.cols; ++c)
                    row << QString();
            }
        } else if (reader.name() == u"Style") {
            range.format = attributes.value(QLatin1String("Format")).toString();
        } else if (reader.name() == u"Cell") {
            const int r = attributes.value(QLatin1String("Row")).toInt();
            const int c = attributes.value(QLatin1String("Col")).toInt();
            range.allStrings = range.allStrings && attributes.value(QLatin1String("ValueType")) == u"60";
            const QString text = reader.readElementText();
            if (size_t(r) < range.cells.size() && c < range.cols)
                range.cells[size_t(r)][c] = text;
        }
    }
    if (reader.hasError())
        range.error = reader.errorString();
    return range;
}

} // namespace

class tst_ClipboardGnumeric : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void range_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Rows>("read"); // as an XML reader gives the cells back
        QTest::newRow("digits that are no numbers")
            << Rows{{"013912345678", "440106198506120017"}, {"021000", "0571-88886666"}}
            << Rows{{"013912345678", "440106198506120017"}, {"021000", "0571-88886666"}};
        QTest::newRow("markup characters and line breaks") << Rows{{"a&b<c>\"d\"", "第一行\n第二行"}}
                                                           << Rows{{"a&b<c>\"d\"", "第一行\n第二行"}};
        QTest::newRow("empty cells stay empty") << Rows{{"", "x", ""}} << Rows{{"", "x", ""}};
        QTest::newRow("a control character is left out") << Rows{{QStringLiteral("a\u0001b")}} << Rows{{"ab"}};
    }

    void range()
    {
        QFETCH(Rows, rows);
        QFETCH(Rows, read);
        const int cols = int(rows.front().size());
        const QByteArray xml = ClipboardGnumeric::encode(int(rows.size()), cols, [&](int r, int c) {
            return QStringView(rows[size_t(r)].at(c));
        });
        const Range range = readRange(xml);
        QVERIFY2(range.error.isEmpty(), qPrintable(range.error));
        QCOMPARE(range.rows, int(rows.size()));
        QCOMPARE(range.cols, cols);
        QCOMPARE(range.format, QStringLiteral("@"));
        QVERIFY(range.allStrings);
        QCOMPARE(range.cells, read);
    }
};

QTEST_APPLESS_MAIN(tst_ClipboardGnumeric)
#include "tst_clipboardgnumeric.moc"
