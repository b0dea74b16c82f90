#include "MainWindowFixture.h"

#include "files/EncodingChoice.h"
#include "files/ReopenWithEncoding.h"
#include "files/format/EncodingMemory.h"
#include "platform/grid/FlexGrid.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

// The window reads its own files back in the encoding it wrote them in, and
// 文件 → 以其他编码重新打开 reads the list's file again in the one chosen.

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// One contact record of 21 fields, `cell` in the first.
QString recordText(const QString &cell)
{
    QString text = u'"' + cell + u'"';
    for (int i = 1; i < 21; ++i)
        text += QStringLiteral(",\"\"");
    return text + QStringLiteral("\r\n");
}

QByteArray record(const QString &cell)
{
    return recordText(cell).toUtf8();
}

QByteArray encoded(const char *encoding, const QString &cell)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(recordText(cell));
}

// The file's modification time one second later, as another program's
// write of the same bytes would leave it.
void touchLater(const QString &path)
{
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    const struct utimbuf times{st.st_atime, st.st_mtime + 1};
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

QAction *reopenAction(frmMain &form, const QString &encoding)
{
    return form.findChild<QAction *>(QStringLiteral("reopen ") + encoding);
}

} // namespace

class tst_ReopenWithEncoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QFile::remove(EncodingMemory::defaultStoreFile());
        m_fx.start();
    }

    void ownFilesReadBackAsWritten_data();
    void ownFilesReadBackAsWritten();
    void anotherWriteOfTheFileIsDetected();
    void reopenInEncoding_data();
    void reopenInEncoding();
    void cancelledQuestionReadsNothing();
    void menuNeedsAListFile();

private:
    void open(const QString &path)
    {
        m_fx.runtime().answers << MsgBoxResult::No; // the save question
        m_fx.form().OpenFileName = path;
        m_fx.form().mnOpen_Click();
    }
    void save(const QString &path)
    {
        m_fx.runtime().dialogAnswers << FileDialogAnswer{path, 1};
        m_fx.form().mnSave_Click();
    }

    MainWindowFixture m_fx;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Contacts whose GB18030 bytes are valid UTF-8 too; some of them the
// detection alone would take for UTF-8 (毛 after Latin letters reads as ë).
void tst_ReopenWithEncoding::ownFilesReadBackAsWritten_data()
{
    QTest::addColumn<QStringList>("contact");
    QTest::addColumn<bool>("detectedOtherwise");
    QTest::newRow("traditional note") << QStringList{"Tom", "", "", "", "", "", "0912345678", "", "", "", "", "",
                                                     "", "", "", "", "", "", "視訊"}
                                      << false;
    QTest::newRow("rare characters") << QStringList{"袧螠"} << false;
    QTest::newRow("a character glued to a Latin name") << QStringList{"Zo毛"} << true;
    QTest::newRow("characters that read as accents") << QStringList{"Jos茅", "M眉ller"} << true;
}

void tst_ReopenWithEncoding::ownFilesReadBackAsWritten()
{
    QFETCH(QStringList, contact);
    QFETCH(bool, detectedOtherwise);
    const QString path = m_dir->filePath(QStringLiteral("list.csv"));
    m_fx.setContacts({contact});
    save(path);
    QCOMPARE(m_fx.form().windowTitle(), QStringLiteral("通讯录---") + path);
    m_fx.setContacts({{"x"}});
    open(path);
    QCOMPARE(m_fx.contact(1), contact);

    // Without the record the bytes alone decide.
    QFile::remove(EncodingMemory::defaultStoreFile());
    open(path);
    QCOMPARE(m_fx.contact(1) != contact, detectedOtherwise);
}

// The same bytes written again by another program are its file, not ours:
// the detection decides (and reads them as the UTF-8 they now are).
void tst_ReopenWithEncoding::anotherWriteOfTheFileIsDetected()
{
    const QString path = m_dir->filePath(QStringLiteral("list.csv"));
    m_fx.setContacts({{"Zo毛"}});
    save(path);
    touchLater(path);
    open(path);
    QCOMPARE(m_fx.contact(1), QStringList{"Zoë"});
}

void tst_ReopenWithEncoding::reopenInEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("detected"); // the first cell as opened
    QTest::addColumn<QString>("reopened");
    const QByteArray chen = QStringEncoder("Big5").encode(QStringLiteral("陳志明"));
    QTest::newRow("Big5") << encoded("Big5", QStringLiteral("陳志明")) << QStringLiteral("Big5")
                          << QString(QStringDecoder("GB18030").decode(chen)) << QStringLiteral("陳志明");
    QTest::newRow("UTF-16 without a mark") << encoded("UTF-16LE", QStringLiteral("José")) << QStringLiteral("UTF-16")
                                           << QString() << QStringLiteral("José");
    QTest::newRow("UTF-16 big-endian with its mark")
        << "\xFE\xFF" + encoded("UTF-16BE", QStringLiteral("José")) << QStringLiteral("UTF-16") << QString()
        << QStringLiteral("José");
    QTest::newRow("GB18030 the detection takes for UTF-8")
        << record(QStringLiteral("Zoë")) << QStringLiteral("GB18030") << QStringLiteral("Zoë") << QStringLiteral("Zo毛");
    QTest::newRow("UTF-8 with its mark") << "\xEF\xBB\xBF" + record(QStringLiteral("喻欣")) << QStringLiteral("UTF-8")
                                         << QStringLiteral("喻欣") << QStringLiteral("喻欣");
}

void tst_ReopenWithEncoding::reopenInEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, detected);
    QFETCH(QString, reopened);
    const QString path = m_dir->filePath(QStringLiteral("other.csv"));
    writeBytes(path, bytes);
    open(path);
    if (!detected.isEmpty())
        QCOMPARE(m_fx.contact(1).value(0), detected);

    m_fx.runtime().boxes.clear();
    m_fx.runtime().answers << MsgBoxResult::No;
    QAction *action = reopenAction(m_fx.form(), encoding);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(m_fx.runtime().boxes.size(), 1);
    QCOMPARE(m_fx.runtime().boxes[0].prompt, QStringLiteral("是否保存所做的修改？"));
    QCOMPARE(m_fx.contact(1), QStringList{reopened});
    QCOMPARE(m_fx.form().windowTitle(), QStringLiteral("通讯录---") + path);

    // The choice was for that read only.
    open(path);
    if (!detected.isEmpty())
        QCOMPARE(m_fx.contact(1).value(0), detected);
}

// Cancel at the save question keeps the list, and the choice goes.
void tst_ReopenWithEncoding::cancelledQuestionReadsNothing()
{
    const QString path = m_dir->filePath(QStringLiteral("other.csv"));
    writeBytes(path, record(QStringLiteral("Zoë")));
    open(path);
    m_fx.grid().setTextMatrix(1, 2, QStringLiteral("edited"));
    m_fx.runtime().answers << MsgBoxResult::Cancel;
    reopenAction(m_fx.form(), QStringLiteral("GB18030"))->trigger();
    QCOMPARE(m_fx.contact(1), QStringList({"Zoë", "edited"}));
    open(path);
    QCOMPARE(m_fx.contact(1), QStringList{"Zoë"});
}

void tst_ReopenWithEncoding::menuNeedsAListFile()
{
    QMenu *menu = m_fx.form().findChild<QMenu *>(QStringLiteral("reopenMenu"));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("以其他编码重新打开"));
    QStringList names;
    for (QAction *action : menu->actions())
        names << action->text();
    QCOMPARE(names, QStringList({"GB18030", "UTF-8", "Big5", "UTF-16"}));
    QVERIFY(!menu->isEnabled());
    const QString path = m_dir->filePath(QStringLiteral("list.csv"));
    writeBytes(path, record(QStringLiteral("a")));
    open(path);
    Q_EMIT m_fx.form().mnFile->aboutToShow();
    QVERIFY(menu->isEnabled());
}

QTEST_MAIN(tst_ReopenWithEncoding)
#include "tst_reopenwithencoding.moc"
