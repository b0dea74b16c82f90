#include "files/format/FileKind.h"

#include <QTest>

class tst_FileKind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindByName_data();
    void kindByName();
};

void tst_FileKind::kindByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileKind>("kind");

    QTest::newRow("list.tab") << "list.tab" << FileKind::Tab;
    QTest::newRow("list.csv") << "list.csv" << FileKind::Csv;
    QTest::newRow("tab tested first: list.csv.tab") << "list.csv.tab" << FileKind::Tab;
    QTest::newRow("only the end counts: list.tab.csv") << "list.tab.csv" << FileKind::Csv;
    QTest::newRow("full path") << "/home/用户/通讯录 2024/list.csv" << FileKind::Csv;
    QTest::newRow("nothing before the ending: .tab") << ".tab" << FileKind::Tab;
    QTest::newRow("upper case: LIST.CSV") << "LIST.CSV" << FileKind::Csv;
    QTest::newRow("upper case: 通讯录.CSV") << "通讯录.CSV" << FileKind::Csv;
    QTest::newRow("upper case: A.TAB") << "A.TAB" << FileKind::Tab;
    QTest::newRow("mixed case: a.Tab") << "a.Tab" << FileKind::Tab;
    QTest::newRow("mixed case: b.Csv") << "b.Csv" << FileKind::Csv;
    QTest::newRow("mixed case, tab first: x.CSV.tAb") << "x.CSV.tAb" << FileKind::Tab;
    QTest::newRow("upper-case folder, no ending: /DATA.CSV/list") << "/DATA.CSV/list" << FileKind::None;
    QTest::newRow("other ending: list.txt") << "list.txt" << FileKind::None;
    QTest::newRow("no ending: list") << "list" << FileKind::None;
    QTest::newRow("no dot: listcsv") << "listcsv" << FileKind::None;
    QTest::newRow("ending not at the end: list.csv.bak") << "list.csv.bak" << FileKind::None;
    QTest::newRow("trailing space: list.csv ") << "list.csv " << FileKind::None;
    QTest::newRow("empty name") << "" << FileKind::None;
}

void tst_FileKind::kindByName()
{
    QFETCH(QString, name);
    QFETCH(FileKind, kind);
    QCOMPARE(fileKindOf(name), kind);
}

QTEST_APPLESS_MAIN(tst_FileKind)
#include "tst_filekind.moc"
