#include "sync/SyncCommands.h"

#include "platform/controls/StatusBarControl.h"
#include "platform/runtime/EventGuard.h"
#include "platform/runtime/Runtime.h"
#include "sync/SecretStore.h"
#include "sync/SyncAccountDialog.h"
#include "sync/SyncConflictDialog.h"
#include "sync/model/UndoneSyncStep.h"

#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>

class SyncCommands::Questions : public SyncQuestions
{
public:
    explicit Questions(SyncCommands &owner) : m_owner(owner) {}

    bool settle(std::vector<SyncConflict> &conflicts) override { return m_owner.askConflicts(conflicts); }
    bool confirmRemovals(int fromList, int fromServer) override
    {
        QStringList parts;
        if (fromList > 0)
            parts.append(QStringLiteral("从列表中删除 %1 个联系人").arg(fromList));
        if (fromServer > 0)
            parts.append(QStringLiteral("从服务器上删除 %1 个联系人").arg(fromServer));
        const int answer = m_owner.m_runtime.MsgBox(QStringLiteral("这次同步将%1。继续吗？").arg(parts.join(QStringLiteral("，并"))),
                                                    MsgBoxStyle::YesNo | MsgBoxStyle::Exclamation | MsgBoxStyle::DefaultButton2);
        return answer == MsgBoxResult::Yes;
    }

private:
    SyncCommands &m_owner;
};

SyncCommands::SyncCommands(Runtime &runtime, SyncListAccess list, QWidget *window, StatusBarControl *statusBar, QObject *parent)
    : QObject(parent)
    , m_runtime(runtime)
    , m_list(std::move(list))
    , m_window(window)
    , m_statusBar(statusBar)
    , m_client(new CardDavClient(this))
    , m_secrets(std::make_unique<KeychainSecretStore>())
{
    m_action = new QAction(QStringLiteral("同步...(&Y)"), this);
    m_action->setObjectName(QStringLiteral("mnSync"));
    connect(m_action, &QAction::triggered, this, [this] {
        guardEvent(m_runtime, [this] {
            if (m_list.runCommand)
                m_list.runCommand([this] { sync(); });
            else
                sync();
        });
    });
}

SyncCommands::~SyncCommands() = default;

void SyncCommands::addTo(QMenu *fileMenu, QAction *before)
{
    if (before)
        fileMenu->insertAction(before, m_action);
    else
        fileMenu->addAction(m_action);
}

void SyncCommands::setSecretStore(std::unique_ptr<SecretStore> store)
{
    m_secrets = std::move(store);
}

QString SyncCommands::summary() const
{
    return m_summary ? m_summary->text() : QString();
}

bool SyncCommands::askAccount(SyncAccount &account, QString &password)
{
    if (chooseAccount)
        return chooseAccount(account, password);
    SyncAccountDialog dialog(m_runtime, account, password, m_window);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    account = dialog.account();
    password = dialog.password();
    return account.isSet();
}

bool SyncCommands::askConflicts(std::vector<SyncConflict> &conflicts)
{
    if (settleConflicts)
        return settleConflicts(conflicts);
    SyncConflictDialog dialog(conflicts, m_window);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    conflicts = dialog.answers();
    return true;
}

void SyncCommands::sync()
{
    if (m_running)
        return;
    try {
        run();
    } catch (const std::bad_alloc &) {
        // The state is saved last: whatever a sync that ran out of memory
        // had done, the next one recognises.
        m_running = false;
        m_runtime.MsgBox(QStringLiteral("内存不足"), MsgBoxStyle::Critical);
    }
}

void SyncCommands::run()
{
    const QString file = m_list.listFile ? m_list.listFile() : QString();
    if (file.isEmpty()) {
        m_runtime.MsgBox(QStringLiteral("请先把通讯录保存为文件，再同步。"), MsgBoxStyle::Exclamation);
        return;
    }
    SyncState state;
    QString error;
    if (!state.load(file, &error)) {
        m_runtime.MsgBox(error, MsgBoxStyle::Critical);
        return;
    }
    SyncAccount account = state.account;
    auto secretName = [](const SyncAccount &a) { return secretAccountName(a.user, a.book.host(), a.book.port()); };
    QString password = account.isSet() ? m_secrets->read(secretName(account)) : QString();
    if (!askAccount(account, password))
        return;
    if (account.book != state.account.book || account.user != state.account.user) {
        // Another book: nothing of the last sync applies to it.
        state = SyncState();
    }
    state.account = account;

    const std::vector<PackedRow> rowsAtStart = m_list.rows();
    std::vector<ContactCells> rows;
    rows.reserve(rowsAtStart.size());
    for (const PackedRow &row : rowsAtStart)
        rows.push_back(cellsOfRow(row));

    m_client->transport().setCredentials(account.user, password);
    m_client->transport().setAcceptedFingerprints(SyncState::acceptedFingerprints());
    SyncEngine engine(*m_client);
    Questions questions(*this);
    QProgressDialog progress(QStringLiteral("正在同步…"), QStringLiteral("取消"), 0, 100, m_window);
    progress.setObjectName(QStringLiteral("SyncProgress"));
    progress.setWindowTitle(QStringLiteral("同步"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    engine.progress = [&progress](int done, int total) { progress.setValue(int(qint64(done) * 100 / std::max(total, 1))); };
    connect(&progress, &QProgressDialog::canceled, &engine, &SyncEngine::cancel);

    m_running = true;
    QEventLoop loop;
    std::optional<SyncOutcome> outcome;
    engine.start(rows, state, questions, [&](SyncOutcome o) {
        outcome = std::move(o);
        loop.quit();
    });
    if (!outcome)
        loop.exec();
    m_running = false;
    progress.close();

    if (!outcome->ok) {
        if (outcome->cancelled) {
            m_statusBar->setSimpleText(QStringLiteral("同步已取消"));
            return;
        }
        QString text = QStringLiteral("同步失败: ") + outcome->failure.text;
        if (outcome->failure.fault == DavFault::Certificate)
            text += QStringLiteral("\n请在同步设置中查找通讯录，确认证书的指纹。");
        m_runtime.MsgBox(text, MsgBoxStyle::Critical);
        return;
    }
    // The server took the password: the keyring keeps it for the next sync.
    // A server without a password has nothing to keep; a keyring that
    // cannot be reached is said once per session, not at every sync.
    if (!password.isEmpty() && !m_secrets->write(secretName(account), password, &error) && !m_keyringFailureShown) {
        m_keyringFailureShown = true;
        m_runtime.MsgBox(QStringLiteral("密码无法存入钥匙环，下次同步时需要再次输入。\n") + error, MsgBoxStyle::Exclamation);
    }
    // The outcome addresses the rows as they were when the sync began; a
    // list that changed meanwhile (an edit typed before the progress window
    // came up) does not take it: the state keeps what was done on the
    // server and nothing of the list's side.
    if (m_list.rows() != rowsAtStart) {
        if (!outcome->stateWithoutRowChanges.save(file, &error))
            m_runtime.MsgBox(error, MsgBoxStyle::Critical);
        m_runtime.MsgBox(QStringLiteral("同步期间列表有了改动，这次同步的结果没有放入列表。请再同步一次。"), MsgBoxStyle::Exclamation);
        return;
    }
    // Into a new list, whose only row is empty, the cards come in that
    // row's place, as an import's do.
    if (rows.size() == 1 && cellsAreEmpty(rows[0]) && !outcome->addRows.empty()) {
        outcome->setRows.emplace_back(0, outcome->addRows.front());
        outcome->addRows.erase(outcome->addRows.begin());
        outcome->setHrefs.push_back(outcome->addHrefs.front());
        outcome->addHrefs.erase(outcome->addHrefs.begin());
    }
    if (outcome->received > 0)
        m_list.apply(*outcome, stepMarks(file, rows, *outcome));
    if (const QString why = m_list.save(); !why.isEmpty()) {
        // Without the file the state would run ahead of it: it stays as it
        // was, and the next sync recognises what this one did.
        m_runtime.MsgBox(QStringLiteral("同步的结果已在列表中，但无法写入文件，同步记录没有保存。\n") + why, MsgBoxStyle::Critical);
        return;
    }
    if (!outcome->state.save(file, &error)) {
        m_runtime.MsgBox(error, MsgBoxStyle::Critical);
        return;
    }
    m_shownFor = file;
    showSummary(outcome->state);
}

std::function<void(bool undone)> SyncCommands::stepMarks(const QString &file, const std::vector<ContactCells> &rows,
                                                          const SyncOutcome &outcome)
{
    std::vector<SyncStepCard> cards;
    for (size_t i = 0; i < outcome.setRows.size() && i < outcome.setHrefs.size(); ++i) {
        const ContactCells &before = rows.at(size_t(outcome.setRows[i].first));
        // A blank row given a card is a card added: the undo leaves no row of it.
        cards.push_back({outcome.setHrefs[i], cellsAreEmpty(before) ? QByteArray() : cellsHash(before)});
    }
    for (const QString &href : outcome.addHrefs)
        cards.push_back({href, {}});
    std::vector<SyncEntry> removed;
    for (size_t i = 0; i < outcome.removeRows.size() && i < outcome.removedEntries.size(); ++i) {
        removed.push_back(outcome.removedEntries[i]);
        removed.back().cells = rows.at(size_t(outcome.removeRows[i])); // as the undo puts the row back
    }
    if (cards.empty() && removed.empty())
        return {};
    auto marks = std::make_shared<UndoneSyncStep>(file, std::move(cards), std::move(removed));
    Runtime *runtime = &m_runtime;
    return [marks, runtime](bool undone) {
        QString error;
        if (!(undone ? marks->undo(&error) : marks->redo(&error)))
            runtime->MsgBox(QStringLiteral("同步记录无法记下这次撤销或重做，下次同步前请检查列表。\n") + error, MsgBoxStyle::Exclamation);
    };
}

void SyncCommands::showSummary(const SyncState &state)
{
    if (!m_summary && m_statusBar) {
        m_summary = new QLabel(m_statusBar);
        m_summary->setObjectName(QStringLiteral("SyncSummary"));
        m_statusBar->addPermanentWidget(m_summary);
    }
    if (!m_summary)
        return;
    if (!state.lastSync.isValid()) {
        m_summary->clear();
        m_summary->hide();
        return;
    }
    const QString when = state.lastSync.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    m_summary->setText(QStringLiteral("上次同步 %1, 收到 %2, 发出 %3, 冲突 %4")
                           .arg(when)
                           .arg(state.lastCounts.received)
                           .arg(state.lastCounts.sent)
                           .arg(state.lastCounts.conflicts));
    m_summary->show();
}

void SyncCommands::showStateOf(const QString &listFile)
{
    if (listFile == m_shownFor || m_running)
        return;
    m_shownFor = listFile;
    SyncState state;
    QString error;
    if (listFile.isEmpty() || !state.loadSummary(listFile, &error))
        state = SyncState();
    showSummary(state);
}
