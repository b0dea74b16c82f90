#include "platform/controls/model/TextBoundaries.h"

#include <QTest>

using TextBoundaries::Unit;
Q_DECLARE_METATYPE(TextBoundaries::Unit)

// The pieces of a line a reader asks for, at the ends of the text above all:
// every question comes back, with the piece and where it lies.
class tst_TextBoundaries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<Unit>("unit");
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const QString hw = QStringLiteral("hello world");
        QTest::newRow("word, caret at the end") << hw << 11 << Unit::Word << "world" << 6 << 11 << " " << "";
        QTest::newRow("word, -1 for the end") << hw << -1 << Unit::Word << "world" << 6 << 11 << " " << "";
        QTest::newRow("word, past the end") << hw << 40 << Unit::Word << "world" << 6 << 11 << " " << "";
        QTest::newRow("word, at the start") << hw << 0 << Unit::Word << "hello" << 0 << 5 << "" << " ";
        QTest::newRow("word, in the middle") << hw << 8 << Unit::Word << "world" << 6 << 11 << " " << "";
        QTest::newRow("word, on the blank") << hw << 5 << Unit::Word << " " << 5 << 6 << "hello" << "world";
        QTest::newRow("word, trailing blank at the end") << QStringLiteral("ab ") << 3 << Unit::Word << " " << 2 << 3
                                                        << "ab" << "";
        QTest::newRow("character at the end") << hw << 11 << Unit::Character << "" << 11 << 11 << "d" << "";
        QTest::newRow("character at the start") << hw << 0 << Unit::Character << "h" << 0 << 1 << "" << "e";
        QTest::newRow("character in the middle") << hw << 6 << Unit::Character << "w" << 6 << 7 << " " << "o";
        QTest::newRow("sentence at the end") << QStringLiteral("One. Two.") << 9 << Unit::Sentence << "Two." << 5 << 9
                                             << "One. " << "";
        QTest::newRow("line anywhere") << hw << 11 << Unit::Line << hw << 0 << 11 << "" << "";
        QTest::newRow("empty text, word") << QString() << 0 << Unit::Word << "" << 0 << 0 << "" << "";
        QTest::newRow("empty text, end") << QString() << -1 << Unit::Character << "" << 0 << 0 << "" << "";
        QTest::newRow("Chinese at the end") << QStringLiteral("中文 你好") << 5 << Unit::Word << QStringLiteral("你好") << 3
                                            << 5 << QStringLiteral(" ") << "";
        QTest::newRow("one word, end") << QStringLiteral("13900000002") << 11 << Unit::Word << "13900000002" << 0 << 11
                                       << "" << "";
    }

    void pieces()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(Unit, unit);
        const TextBoundaries::Piece here = TextBoundaries::at(text, offset, unit);
        QTEST(here.text, "at");
        QTEST(here.start, "start");
        QTEST(here.end, "end");
        QCOMPARE(here.text, text.mid(here.start, here.end - here.start));
        QTEST(TextBoundaries::before(text, offset, unit).text, "before");
        QTEST(TextBoundaries::after(text, offset, unit).text, "after");
    }

    // Walking a text piece by piece from the start reaches its end.
    void walkReachesTheEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin") << QStringLiteral("Zhang Wei, 13900000002");
        QTest::newRow("Chinese") << QStringLiteral("北京市 朝阳区 建国路88号");
        QTest::newRow("blanks") << QStringLiteral("   ");
    }

    void walkReachesTheEnd()
    {
        QFETCH(QString, text);
        for (Unit unit : {Unit::Character, Unit::Word, Unit::Sentence}) {
            int offset = 0;
            QString joined;
            for (int steps = 0; offset < text.size() && steps <= text.size(); ++steps) {
                const TextBoundaries::Piece piece = TextBoundaries::at(text, offset, unit);
                QVERIFY(piece.end > offset);
                joined += piece.text;
                offset = piece.end;
            }
            QCOMPARE(joined, text);
        }
    }
};

QTEST_APPLESS_MAIN(tst_TextBoundaries)
#include "tst_textboundaries.moc"
