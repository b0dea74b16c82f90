#include "DavTestServer.h"
#include "SyncRig.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ContactField;

// vdirsyncer as the other client of the same Radicale book: what it uploads
// from its folder of .vcf files arrives in the list, what the list sends
// arrives in its folder, edits on both sides cross, and rounds with nothing
// new make no duplicates on any side.
class tst_Vdirsyncer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void interoperates();

private:
    bool vdirsyncer(const QStringList &arguments);
    QStringList cardFiles() const;
    QByteArray fileWith(const QByteArray &text) const;

    QTemporaryDir m_dir;
    QString m_program;
};

void tst_Vdirsyncer::initTestCase()
{
    qputenv("XDG_STATE_HOME", m_dir.filePath(u"state"_qs).toUtf8());
}

bool tst_Vdirsyncer::vdirsyncer(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(m_program, QStringList{u"-c"_qs, m_dir.filePath(u"vdirsyncer.conf"_qs)} + arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning().noquote() << process.readAll();
        return false;
    }
    return true;
}

QStringList tst_Vdirsyncer::cardFiles() const
{
    return QDir(m_dir.filePath(u"vcards"_qs)).entryList({u"*.vcf"_qs}, QDir::Files);
}

QByteArray tst_Vdirsyncer::fileWith(const QByteArray &text) const
{
    for (const QString &name : cardFiles()) {
        QFile file(m_dir.filePath(u"vcards/"_qs + name));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (bytes.contains(text))
                return bytes;
        }
    }
    return {};
}

void tst_Vdirsyncer::interoperates()
{
    m_program = QStandardPaths::findExecutable(u"vdirsyncer"_qs);
    if (m_program.isEmpty())
        QSKIP("vdirsyncer is not installed (scripts/setup installs it)");
    DavTestServer server{DavTestServer::Radicale};
    if (const QString why = server.start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(QDir(m_dir.path()).mkpath(u"vcards"_qs) && QDir(m_dir.path()).mkpath(u"status"_qs));
    QFile config(m_dir.filePath(u"vdirsyncer.conf"_qs));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("[general]\nstatus_path = \"%1/status/\"\n\n"
                                "[pair book]\na = \"book_local\"\nb = \"book_remote\"\ncollections = null\n"
                                "conflict_resolution = \"b wins\"\n\n"
                                "[storage book_local]\ntype = \"filesystem\"\npath = \"%1/vcards/\"\nfileext = \".vcf\"\n\n"
                                "[storage book_remote]\ntype = \"carddav\"\nurl = \"%2\"\nusername = \"%3\"\npassword = \"%4\"\n")
                     .arg(m_dir.path(), server.addressBook().toString(), server.user(), server.password())
                     .toUtf8());
    config.close();
    QVERIFY(vdirsyncer({u"discover"_qs}));

    // vdirsyncer's side: a card file in its folder, uploaded.
    QFile card(m_dir.filePath(u"vcards/vds-1.vcf"_qs));
    QVERIFY(card.open(QIODevice::WriteOnly));
    card.write("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:vds-1\r\nN:欧阳;明;;;\r\nFN:欧阳明\r\nTEL;TYPE=CELL:0171\r\n"
               "X-VDIR-NOTE:kept\r\nEND:VCARD\r\n");
    card.close();
    QVERIFY(vdirsyncer({u"sync"_qs}));

    // Ours: a row of our own; the card arrives, the row goes.
    ListSide list(server.addressBook(), server.user(), server.password());
    list.rows = {person(u"钟"_qs, u"表"_qs, u"0172"_qs)};
    SyncOutcome outcome = list.sync();
    QVERIFY2(outcome.ok, qPrintable(outcome.failure.text));
    QCOMPARE(int(list.rows.size()), 2);
    QVERIFY(vdirsyncer({u"sync"_qs}));
    QCOMPARE(cardFiles().size(), 2);
    QVERIFY(!fileWith("0172").isEmpty());

    // An edit on each side crosses over.
    QByteArray vds = fileWith("vds-1");
    QVERIFY(QFile::remove(m_dir.filePath(u"vcards/vds-1.vcf"_qs)));
    QFile edited(m_dir.filePath(u"vcards/vds-1.vcf"_qs));
    QVERIFY(edited.open(QIODevice::WriteOnly));
    edited.write(vds.replace("0171", "0181"));
    edited.close();
    for (ContactCells &row : list.rows)
        if (row[FamilyName] == u"钟")
            row[Mobile] = u"0182"_qs;
    QVERIFY(vdirsyncer({u"sync"_qs}));
    outcome = list.sync();
    QVERIFY2(outcome.ok, qPrintable(outcome.failure.text));
    QCOMPARE(outcome.conflicts, 0);
    QVERIFY(vdirsyncer({u"sync"_qs}));
    bool seen = false;
    for (const ContactCells &row : list.rows)
        seen = seen || (row[FamilyName] == u"欧阳" && row[Mobile] == u"0181");
    QVERIFY(seen);
    QVERIFY(!fileWith("0182").isEmpty());
    QVERIFY(fileWith("0181").contains("X-VDIR-NOTE:kept"));

    // Three quiet rounds: nothing moves, nothing doubles.
    for (int round = 0; round < 3; ++round) {
        QVERIFY(vdirsyncer({u"sync"_qs}));
        outcome = list.sync();
        QVERIFY2(outcome.ok, qPrintable(outcome.failure.text));
        QCOMPARE(outcome.sent + outcome.received + outcome.conflicts, 0);
    }
    QCOMPARE(cardFiles().size(), 2);
    QCOMPARE(int(list.rows.size()), 2);
    PhoneSide phone(server.addressBook(), server.user(), server.password());
    QCOMPARE(int(phone.cards().size()), 2);
}

QTEST_GUILESS_MAIN(tst_Vdirsyncer)
#include "tst_vdirsyncer.moc"
