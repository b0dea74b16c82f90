#include "DavProxy.h"
#include "DavTestServer.h"
#include "MainWindowFixture.h"
#include "SyncRig.h"

#include "platform/controls/CommandButton.h"
#include "platform/controls/StatusBarControl.h"
#include "editing/ListHistory.h"
#include "platform/grid/FlexGrid.h"
#include "sync/SecretStore.h"
#include "sync/SyncCommands.h"
#include "sync/SyncConflictDialog.h"

#include <QComboBox>
#include <QTableWidget>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace ContactField;

namespace {

class MemorySecrets : public SecretStore
{
public:
    QHash<QString, QString> &saved;
    explicit MemorySecrets(QHash<QString, QString> &store) : saved(store) {}
    QString read(const QString &account) override { return saved.value(account); }
    bool write(const QString &account, const QString &password, QString *) override
    {
        saved.insert(account, password);
        return true;
    }
};

} // namespace

// 文件 → 同步... in the window: the list and its file, the history, the
// status bar, the questions.
class tst_SyncCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void syncsTheWindowsList();
    void needsAFile();
    void newListTakesCardsInItsBlankRow();
    void openedListShowsItsLastSync();
    void tabListKeepsItsFileWhole();
    void listEditedDuringTheSync();
    void wrongPasswordChangesNothing();
    void manyDeletionsAskThroughTheRuntime();
    void undoneSyncIsNoDeletion();
    void undoneSyncKeptWithTheSavedList();
    void undoneRemovalIsNoNewCard();
    void conflictDialogOffersChoices_data();
    void conflictDialogOffersChoices();

private:
    void startWindow(const QList<QStringList> &contacts);
    // The family names of the list's contacts, sorted.
    QStringList families();
    // 删除 on the contact of that family name, answered 是.
    void deleteByHand(const QString &family);

    MainWindowFixture m_fx;
    QTemporaryDir m_dir;
    std::unique_ptr<DavTestServer> m_server;
    QHash<QString, QString> m_secrets;
    QString m_password;
    int m_accountQuestions = 0;
};

void tst_SyncCommands::initTestCase()
{
    qputenv("XDG_STATE_HOME", m_dir.filePath(u"state"_qs).toUtf8());
}

void tst_SyncCommands::init()
{
    m_server = std::make_unique<DavTestServer>(DavTestServer::Radicale);
    m_accountQuestions = 0;
    m_password = m_server->password();
}

void tst_SyncCommands::startWindow(const QList<QStringList> &contacts)
{
    m_fx.start();
    m_fx.setContacts(contacts);
    SyncCommands &sync = *m_fx.form().syncCommands;
    sync.setSecretStore(std::make_unique<MemorySecrets>(m_secrets));
    sync.client().transport().setRetry(2, 20);
    sync.chooseAccount = [this](SyncAccount &account, QString &password) {
        ++m_accountQuestions;
        account.server = m_server->root();
        account.user = m_server->user();
        account.book = m_server->addressBook();
        account.syncCollection = true;
        if (password.isEmpty())
            password = m_password;
        return true;
    };
}

void tst_SyncCommands::syncsTheWindowsList()
{
    if (const QString why = m_server->start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    PhoneSide phone(m_server->addressBook(), m_server->user(), m_server->password());
    QVERIFY(phone.put(u"he.vcf"_qs, newCard(u"he"_qs, person(u"何"_qs, u"平"_qs, u"0188"_qs)).toBytes()));

    startWindow({{u"马"_qs, u"力"_qs, {}, {}, {}, {}, u"0155"_qs}, {u"高"_qs, u"山"_qs}});
    frmMain &form = m_fx.form();
    form.listFile.setFileName(m_dir.filePath(u"list.csv"_qs));
    QAction *action = nullptr;
    for (QAction *a : form.mnFile->actions())
        if (a->objectName() == u"mnSync")
            action = a;
    QVERIFY(action);
    const int stepsBefore = form.history->stepCount();
    action->trigger();

    QCOMPARE(m_accountQuestions, 1);
    QCOMPARE(m_fx.runtime().boxes.size(), 0);
    QCOMPARE(form.MSFlexGrid1->Rows(), 4);
    QCOMPARE(m_fx.contact(3).mid(0, 7), (QStringList{u"何"_qs, u"平"_qs, {}, {}, {}, {}, u"0188"_qs}));
    QCOMPARE(m_fx.numbers(), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs}));
    QCOMPARE(int(phone.cards().size()), 3);
    // The list went into its file, which then is the list as it stands.
    QFile file(form.listFile.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("0188"));
    QVERIFY(!form.history->isModified());
    // The password was kept in the keyring (here a store of the test's own).
    QCOMPARE(m_secrets.size(), 1);
    QCOMPARE(m_secrets.begin().value(), m_server->password());
    auto *summary = form.StatusBar->findChild<QLabel *>(u"SyncSummary"_qs);
    QVERIFY(summary);
    QVERIFY2(summary->text().startsWith(u"上次同步 "_qs), qPrintable(summary->text()));
    QVERIFY2(summary->text().endsWith(u", 收到 1, 发出 2, 冲突 0"_qs), qPrintable(summary->text()));

    // The sync's change is one step of the history.
    QCOMPARE(form.history->stepCount(), stepsBefore + 1);
    form.history->undo();
    QCOMPARE(form.MSFlexGrid1->Rows(), 3);
    form.history->redo();
    QCOMPARE(form.MSFlexGrid1->Rows(), 4);

    // An edit here and one there, the password now from the keyring.
    m_password.clear();
    form.history->commitCellText(1, 7, u"0156"_qs);
    PhoneSide::Card he = phone.cardWith(u"0188"_qs);
    QVERIFY(phone.put(he.href, QByteArray(he.data).replace("0188", "0199"), he.etag));
    action->trigger();
    QCOMPARE(m_fx.runtime().boxes.size(), 0);
    QCOMPARE(m_fx.contact(3).value(6), u"0199"_qs);
    QVERIFY(phone.cardWith(u"0156"_qs).data.contains("马"));
    QVERIFY2(summary->text().endsWith(u", 收到 1, 发出 1, 冲突 0"_qs), qPrintable(summary->text()));

    // Both sides edit one contact: the conflict list is asked, and its
    // answer holds.
    form.history->commitCellText(2, 7, u"0001"_qs);
    PhoneSide::Card gao = phone.cardWith(u"高"_qs);
    CardProperties card;
    QVERIFY(CardProperties::parse(gao.data, card));
    ContactCells before = cardCells(card), after = before;
    after[Mobile] = u"0002"_qs;
    writeCells(card, before, after);
    QVERIFY(phone.put(gao.href, card.toBytes(), gao.etag));
    int conflictQuestions = 0;
    form.syncCommands->settleConflicts = [&](std::vector<SyncConflict> &conflicts) {
        ++conflictQuestions;
        for (SyncConflict &c : conflicts)
            c.choice = SyncChoice::KeepServer;
        return true;
    };
    action->trigger();
    QCOMPARE(conflictQuestions, 1);
    QCOMPARE(m_fx.contact(2).value(6), u"0002"_qs);
    QVERIFY2(summary->text().endsWith(u", 收到 1, 发出 0, 冲突 1"_qs), qPrintable(summary->text()));

    // A card deleted on the server takes its row out; the numbers stay
    // those of the positions, and Undo puts the row back where it was.
    QVERIFY(phone.remove(phone.cardWith(u"马"_qs)));
    const int steps = form.history->stepCount();
    action->trigger();
    QCOMPARE(form.MSFlexGrid1->Rows(), 3);
    QCOMPARE(m_fx.numbers(), (QStringList{u"1"_qs, u"2"_qs}));
    QCOMPARE(m_fx.contact(1).value(0), u"高"_qs);
    QCOMPARE(form.history->stepCount(), steps + 1);
    form.history->undo();
    QCOMPARE(m_fx.numbers(), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs}));
    QCOMPARE(m_fx.contact(1).value(0), u"马"_qs);
    form.history->redo();
    QCOMPARE(m_fx.contact(1).value(0), u"高"_qs);
}

void tst_SyncCommands::needsAFile()
{
    startWindow({{u"马"_qs, u"力"_qs}});
    m_fx.form().listFile.clear();
    m_fx.form().syncCommands->sync();
    QCOMPARE(m_accountQuestions, 0);
    QCOMPARE(m_fx.runtime().boxes.size(), 1);
    QCOMPARE(m_fx.runtime().boxes[0].prompt, u"请先把通讯录保存为文件，再同步。"_qs);
}

void tst_SyncCommands::newListTakesCardsInItsBlankRow()
{
    if (const QString why = m_server->start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    PhoneSide phone(m_server->addressBook(), m_server->user(), m_server->password());
    QVERIFY(phone.put(u"a.vcf"_qs, newCard(u"a"_qs, person(u"甲"_qs, u"一"_qs)).toBytes()));
    QVERIFY(phone.put(u"b.vcf"_qs, newCard(u"b"_qs, person(u"乙"_qs, u"二"_qs)).toBytes()));
    startWindow({{}});
    m_fx.form().listFile.setFileName(m_dir.filePath(u"new.csv"_qs));
    m_fx.form().syncCommands->sync();
    QCOMPARE(m_fx.runtime().boxes.size(), 0);
    QCOMPARE(m_fx.form().MSFlexGrid1->Rows(), 3);
    QStringList families{m_fx.contact(1).value(0), m_fx.contact(2).value(0)};
    families.sort();
    QCOMPARE(families, (QStringList{u"乙"_qs, u"甲"_qs}));
    QCOMPARE(m_fx.numbers(), (QStringList{u"1"_qs, u"2"_qs}));
    // The next sync finds both where they are.
    m_fx.form().syncCommands->sync();
    QCOMPARE(m_fx.form().MSFlexGrid1->Rows(), 3);
    QCOMPARE(int(phone.cards().size()), 2);
}

void tst_SyncCommands::openedListShowsItsLastSync()
{
    if (const QString why = m_server->start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    startWindow({{u"邓"_qs, u"超"_qs}, {u"周"_qs, u"到"_qs}});
    const QString file = m_dir.filePath(u"opened.csv"_qs);
    m_fx.form().listFile.setFileName(file);
    m_fx.form().syncCommands->sync();
    QCOMPARE(m_fx.runtime().boxes.size(), 0);

    // The same list opened in a new window says when it was synced.
    startWindow({});
    frmMain &form = m_fx.form();
    form.OpenFileName = file;
    m_fx.runtime().answers.append(MsgBoxResult::No); // the fixture's list is not saved
    form.mnOpen_Click();
    m_fx.settle();
    QCOMPARE(form.listFile.fileName(), file);
    auto *summary = form.StatusBar->findChild<QLabel *>(u"SyncSummary"_qs);
    QVERIFY(summary);
    QVERIFY(summary->isVisibleTo(form.StatusBar));
    QVERIFY2(summary->text().startsWith(u"上次同步 "_qs), qPrintable(summary->text()));
    QVERIFY2(summary->text().endsWith(u", 收到 0, 发出 2, 冲突 0"_qs), qPrintable(summary->text()));

    // A list never synced shows nothing.
    form.syncCommands->showStateOf(m_dir.filePath(u"never.csv"_qs));
    QVERIFY(!summary->isVisibleTo(form.StatusBar));
}

// A card's note with a Tab in it cannot go into a TAB file as it is: the
// file is not written (it would read back shifted) and the state not saved.
void tst_SyncCommands::tabListKeepsItsFileWhole()
{
    if (const QString why = m_server->start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    PhoneSide phone(m_server->addressBook(), m_server->user(), m_server->password());
    ContactCells noted = person(u"罗"_qs, u"兰"_qs);
    noted[Notes] = u"价格\t单位"_qs;
    QVERIFY(phone.put(u"noted.vcf"_qs, newCard(u"noted"_qs, noted).toBytes()));
    startWindow({{u"钱"_qs, u"进"_qs}});
    const QString file = m_dir.filePath(u"list.tab"_qs);
    m_fx.form().listFile.setFileName(file);
    m_fx.form().syncCommands->sync();
    QCOMPARE(m_fx.runtime().boxes.size(), 1);
    QVERIFY2(m_fx.runtime().boxes[0].prompt.contains(u"制表符分隔格式无法原样保存"_qs), qPrintable(m_fx.runtime().boxes[0].prompt));
    QCOMPARE(m_fx.form().MSFlexGrid1->Rows(), 3); // the list has the card
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(SyncState::pathFor(file)));
}

// An edit that reaches the list while the sync runs is not overwritten: the
// outcome is not applied, and the next sync takes the edit.
void tst_SyncCommands::listEditedDuringTheSync()
{
    if (const QString why = m_server->start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    DavProxy proxy(m_server->port());
    QVERIFY(proxy.start());
    PhoneSide phone(m_server->addressBook(), m_server->user(), m_server->password());
    QVERIFY(phone.put(u"x.vcf"_qs, newCard(u"x"_qs, person(u"许"_qs, u"多"_qs)).toBytes()));
    startWindow({{u"江"_qs, u"河"_qs, {}, {}, {}, {}, u"01"_qs}});
    frmMain &form = m_fx.form();
    form.listFile.setFileName(m_dir.filePath(u"during.csv"_qs));
    form.syncCommands->chooseAccount = [&](SyncAccount &account, QString &password) {
        account.user = m_server->user();
        account.book = proxy.url(m_server->addressBook());
        account.syncCollection = true;
        password = m_server->password();
        return true;
    };
    proxy.beforeRelay = [&](const QByteArray &verb, const QByteArray &) {
        if (verb == "PUT")
            form.history->commitCellText(1, 7, u"02"_qs);
    };
    form.syncCommands->sync();
    QCOMPARE(m_fx.runtime().boxes.size(), 1);
    QCOMPARE(m_fx.runtime().boxes[0].prompt, u"同步期间列表有了改动，这次同步的结果没有放入列表。请再同步一次。"_qs);
    QCOMPARE(form.MSFlexGrid1->Rows(), 2);
    QCOMPARE(m_fx.contact(1).value(6), u"02"_qs);

    proxy.beforeRelay = nullptr;
    form.syncCommands->settleConflicts = [](std::vector<SyncConflict> &conflicts) {
        for (SyncConflict &c : conflicts)
            c.choice = SyncChoice::KeepLocal;
        return true;
    };
    form.syncCommands->sync();
    QCOMPARE(m_fx.runtime().boxes.size(), 1);
    QCOMPARE(form.MSFlexGrid1->Rows(), 3);
    QCOMPARE(int(phone.cards().size()), 2);
    QVERIFY(phone.cardWith(u"江"_qs).data.contains("TEL;TYPE=CELL:02"));
}

void tst_SyncCommands::wrongPasswordChangesNothing()
{
    if (const QString why = m_server->start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    startWindow({{u"马"_qs, u"力"_qs}});
    m_fx.form().listFile.setFileName(m_dir.filePath(u"other.csv"_qs));
    m_password = u"wrong"_qs;
    m_secrets.clear();
    const int steps = m_fx.form().history->stepCount();
    m_fx.form().syncCommands->sync();
    QCOMPARE(m_fx.runtime().boxes.size(), 1);
    QVERIFY(m_fx.runtime().boxes[0].prompt.startsWith(u"同步失败: 服务器不接受这个用户名和密码"_qs));
    QVERIFY(m_secrets.isEmpty()); // a password the server refused is not kept
    QCOMPARE(m_fx.form().history->stepCount(), steps);
    QVERIFY(!QFile::exists(m_fx.form().listFile.fileName()));
}

void tst_SyncCommands::manyDeletionsAskThroughTheRuntime()
{
    if (const QString why = m_server->start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QList<QStringList> contacts;
    for (int i = 0; i < 7; ++i)
        contacts.append({u"曹"_qs, QString::number(i)});
    startWindow(contacts);
    frmMain &form = m_fx.form();
    form.listFile.setFileName(m_dir.filePath(u"seven.csv"_qs));
    form.syncCommands->sync();
    QCOMPARE(m_fx.runtime().boxes.size(), 0);
    PhoneSide phone(m_server->addressBook(), m_server->user(), m_server->password());
    for (const PhoneSide::Card &card : phone.cards())
        QVERIFY(phone.remove(card));

    // No (the default answer) leaves the list as it is.
    form.syncCommands->sync();
    QCOMPARE(m_fx.runtime().boxes.size(), 1);
    QCOMPARE(m_fx.runtime().boxes[0].prompt, u"这次同步将从列表中删除 7 个联系人。继续吗？"_qs);
    QCOMPARE(form.MSFlexGrid1->Rows(), 8);
    QCOMPARE(m_fx.statusText(), u"同步已取消"_qs);

    m_fx.runtime().answers.append(MsgBoxResult::Yes);
    form.syncCommands->sync();
    QCOMPARE(m_fx.runtime().boxes.size(), 2);
    QCOMPARE(form.MSFlexGrid1->Rows(), 1);
}

QStringList tst_SyncCommands::families()
{
    QStringList names;
    for (int r = 1; r < m_fx.grid().Rows(); ++r)
        names << m_fx.contact(r).value(0);
    names.sort();
    return names;
}

void tst_SyncCommands::deleteByHand(const QString &family)
{
    for (int r = 1; r < m_fx.grid().Rows(); ++r)
        if (m_fx.contact(r).value(0) == family) {
            m_fx.grid().setRow(r);
            m_fx.runtime().answers << MsgBoxResult::Yes;
            m_fx.form().Command1[frmMain::DeleteButton]->click();
            return;
        }
    QFAIL(qPrintable(family));
}

// Undo over a sync's step takes its downloads back out of the list; that is
// no deletion of the user's: the next sync brings the cards back from the
// server and deletes nothing there, asked or not. A row the step had given
// the server's cells, back at its old ones, takes them again instead of
// sending the old ones. Deleting by hand afterwards is still a deletion.
void tst_SyncCommands::undoneSyncIsNoDeletion()
{
    if (const QString why = m_server->start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    PhoneSide phone(m_server->addressBook(), m_server->user(), m_server->password());
    QVERIFY(phone.put(u"an.vcf"_qs, newCard(u"an"_qs, person(u"安"_qs, u"一"_qs, u"0111"_qs)).toBytes()));
    QVERIFY(phone.put(u"bai.vcf"_qs, newCard(u"bai"_qs, person(u"白"_qs, u"二"_qs, u"0222"_qs)).toBytes()));
    startWindow({{u"谢"_qs, u"三"_qs}, {u"叶"_qs, u"四"_qs}});
    frmMain &form = m_fx.form();
    form.listFile.setFileName(m_dir.filePath(u"undone.csv"_qs));
    auto serverFamilies = [&] {
        QStringList names;
        for (const PhoneSide::Card &card : phone.cards()) {
            CardProperties properties;
            if (CardProperties::parse(card.data, properties))
                names << cardCells(properties)[FamilyName];
        }
        names.sort();
        return names;
    };
    const QStringList everyone{u"叶"_qs, u"安"_qs, u"白"_qs, u"谢"_qs};
    form.syncCommands->sync();
    QCOMPARE(m_fx.runtime().boxes.size(), 0);
    QCOMPARE(families(), everyone);

    form.mnUndo->trigger();
    QCOMPARE(families(), (QStringList{u"叶"_qs, u"谢"_qs}));
    form.syncCommands->sync();
    QCOMPARE(m_fx.runtime().boxes.size(), 0);
    QCOMPARE(serverFamilies(), everyone);
    QCOMPARE(families(), everyone);

    // Undone again, and a contact deleted by hand: that one goes.
    form.mnUndo->trigger();
    QCOMPARE(families(), (QStringList{u"叶"_qs, u"谢"_qs}));
    deleteByHand(u"谢"_qs);
    form.syncCommands->sync();
    QCOMPARE(m_fx.runtime().boxes.size(), 1); // 删除's question
    QCOMPARE(serverFamilies(), (QStringList{u"叶"_qs, u"安"_qs, u"白"_qs}));
    QCOMPARE(families(), (QStringList{u"叶"_qs, u"安"_qs, u"白"_qs}));

    // Undone and redone: the rows are back as the sync left them, and one
    // deleted by hand then goes from the server too.
    form.mnUndo->trigger();
    form.mnRedo->trigger();
    QCOMPARE(families(), (QStringList{u"叶"_qs, u"安"_qs, u"白"_qs}));
    deleteByHand(u"安"_qs);
    form.syncCommands->sync();
    QCOMPARE(serverFamilies(), (QStringList{u"叶"_qs, u"白"_qs}));
    QCOMPARE(families(), (QStringList{u"叶"_qs, u"白"_qs}));

    // The server's edit undone here comes again, and the server keeps it.
    PhoneSide::Card bai = phone.cardWith(u"0222"_qs);
    QVERIFY(phone.put(bai.href, QByteArray(bai.data).replace("0222", "0333"), bai.etag));
    form.syncCommands->sync();
    const int baiRow = m_fx.contact(1).value(0) == u"白"_qs ? 1 : 2;
    QCOMPARE(m_fx.contact(baiRow).value(Mobile), u"0333"_qs);
    form.mnUndo->trigger();
    QCOMPARE(m_fx.contact(baiRow).value(Mobile), u"0222"_qs);
    form.syncCommands->sync();
    QCOMPARE(m_fx.contact(baiRow).value(Mobile), u"0333"_qs);
    QVERIFY(phone.cardWith(u"白"_qs).data.contains("0333"));
    QCOMPARE(int(phone.cards().size()), 2);
    QCOMPARE(m_fx.runtime().boxes.size(), 2); // the two 删除 questions only
}

// The undo is kept in the list's sync state at once: the list saved after
// it and synced in another window gets the cards back too.
void tst_SyncCommands::undoneSyncKeptWithTheSavedList()
{
    if (const QString why = m_server->start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    PhoneSide phone(m_server->addressBook(), m_server->user(), m_server->password());
    QVERIFY(phone.put(u"an.vcf"_qs, newCard(u"an"_qs, person(u"安"_qs, u"一"_qs)).toBytes()));
    startWindow({{u"谢"_qs, u"三"_qs}});
    const QString file = m_dir.filePath(u"saved.csv"_qs);
    m_fx.form().listFile.setFileName(file);
    m_fx.form().syncCommands->sync();
    QCOMPARE(families(), (QStringList{u"安"_qs, u"谢"_qs}));
    m_fx.form().mnUndo->trigger();
    m_fx.form().WriteCsvRows(file);

    startWindow({});
    m_fx.form().OpenFileName = file;
    m_fx.runtime().answers.append(MsgBoxResult::No); // the fixture's list is not saved
    m_fx.form().mnOpen_Click();
    QCOMPARE(families(), (QStringList{u"谢"_qs}));
    m_fx.form().syncCommands->sync();
    QCOMPARE(m_fx.runtime().boxes.size(), 1);
    QCOMPARE(families(), (QStringList{u"安"_qs, u"谢"_qs}));
    QCOMPARE(int(phone.cards().size()), 2);
}

// A card deleted on the server took its row out; Undo put the row back.
// That is no new contact: the next sync takes it out again instead of
// sending it back to the server. Redo and a sync leave it gone as well.
void tst_SyncCommands::undoneRemovalIsNoNewCard()
{
    if (const QString why = m_server->start(); !why.isEmpty())
        QSKIP(qPrintable(why));
    PhoneSide phone(m_server->addressBook(), m_server->user(), m_server->password());
    startWindow({{u"谢"_qs, u"三"_qs}, {u"叶"_qs, u"四"_qs}});
    frmMain &form = m_fx.form();
    form.listFile.setFileName(m_dir.filePath(u"removed.csv"_qs));
    form.syncCommands->sync();
    QCOMPARE(int(phone.cards().size()), 2);
    QVERIFY(phone.remove(phone.cardWith(u"叶"_qs)));
    form.syncCommands->sync();
    QCOMPARE(families(), (QStringList{u"谢"_qs}));

    form.mnUndo->trigger();
    QCOMPARE(families(), (QStringList{u"叶"_qs, u"谢"_qs}));
    form.syncCommands->sync();
    QCOMPARE(m_fx.runtime().boxes.size(), 0);
    QCOMPARE(families(), (QStringList{u"谢"_qs}));
    QCOMPARE(int(phone.cards().size()), 1);

    // Undone and redone: gone, and the sync after finds nothing to do.
    form.mnUndo->trigger();
    form.mnRedo->trigger();
    QCOMPARE(families(), (QStringList{u"谢"_qs}));
    form.syncCommands->sync();
    QCOMPARE(families(), (QStringList{u"谢"_qs}));
    QCOMPARE(int(phone.cards().size()), 1);
    QCOMPARE(m_fx.runtime().boxes.size(), 0);
}

void tst_SyncCommands::conflictDialogOffersChoices_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("server");
    QTest::newRow("edited on both sides") << int(SyncConflict::BothChanged)
                                          << QStringList{u"保留本地"_qs, u"保留服务器"_qs, u"两者都保留"_qs}
                                          << u"马力\n手机: 0155"_qs << u"马力\n手机: 0166"_qs;
    QTest::newRow("deleted here") << int(SyncConflict::DeletedHere) << QStringList{u"保留服务器"_qs, u"也从服务器删除"_qs}
                                  << u"（已删除）"_qs << u"马力\n手机: 0166"_qs;
    QTest::newRow("deleted on the server") << int(SyncConflict::DeletedOnServer)
                                           << QStringList{u"保留本地"_qs, u"也从本地删除"_qs} << u"马力\n手机: 0155"_qs
                                           << u"（已删除）"_qs;
}

// Each conflict shows both sides (the name and the columns that differ) and
// only the choices that fit it; the first is taken when nothing is changed.
void tst_SyncCommands::conflictDialogOffersChoices()
{
    QFETCH(int, kind);
    QFETCH(QStringList, choices);
    SyncConflict conflict;
    conflict.kind = SyncConflict::Kind(kind);
    if (conflict.kind != SyncConflict::DeletedHere)
        conflict.local = person(u"马"_qs, u"力"_qs, u"0155"_qs);
    if (conflict.kind != SyncConflict::DeletedOnServer)
        conflict.server = person(u"马"_qs, u"力"_qs, u"0166"_qs);
    SyncConflictDialog dialog({conflict});
    auto *table = dialog.findChild<QTableWidget *>(u"conflicts"_qs);
    QVERIFY(table);
    QTEST(table->item(0, 1)->text(), "local");
    QTEST(table->item(0, 2)->text(), "server");
    auto *box = qobject_cast<QComboBox *>(table->cellWidget(0, 3));
    QVERIFY(box);
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered.append(box->itemText(i));
    QCOMPARE(offered, choices);
    QCOMPARE(dialog.answers().size(), size_t(1));
    QVERIFY(dialog.answers()[0].choice != SyncChoice::Ask);
    box->setCurrentIndex(box->count() - 1);
    QCOMPARE(int(dialog.answers()[0].choice), box->currentData().toInt());
}

QTEST_MAIN(tst_SyncCommands)
#include "tst_synccommands.moc"
