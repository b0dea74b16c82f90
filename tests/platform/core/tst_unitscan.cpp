#include "platform/core/UnitScan.h"

#include <QRandomGenerator>
#include <QString>
#include <QTest>

// The readers' delimiter search looks at eight units at a time: it must find
// exactly what a unit-by-unit search finds, wherever the unit lies against
// those blocks of eight, and nothing past the end of the text.
class tst_UnitScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsWhatAPlainSearchFinds()
    {
        QRandomGenerator random(20261224);
        const char16_t alphabet[] = {u'a', u',', u'\r', u'\n', u'"', u'\t', u'张', 0xD83D, 0xFFFF};
        constexpr char16_t kWanted[] = {u',', u'\r', u'\n'};
        for (int round = 0; round < 4000; ++round) {
            const int length = int(random.bounded(41));
            QString text;
            for (int i = 0; i < length; ++i)
                text.append(QChar(alphabet[random.bounded(int(std::size(alphabet)))]));
            // A view that ends before the string does: the search must stop there.
            const QStringView view = QStringView(text).first(length - int(random.bounded(length + 1)) / 2);
            for (qsizetype from = 0; from <= view.size(); ++from) {
                qsizetype any = from;
                while (any < view.size() && view[any] != u',' && view[any] != u'\r' && view[any] != u'\n')
                    ++any;
                qsizetype quote = view.indexOf(u'"', from);
                if (quote < 0)
                    quote = view.size();
                QCOMPARE(findAnyUnit(view, from, kWanted), any);
                QCOMPARE(findUnit(view, from, u'"'), quote);
            }
        }
    }
};

QTEST_APPLESS_MAIN(tst_UnitScan)
#include "tst_unitscan.moc"
