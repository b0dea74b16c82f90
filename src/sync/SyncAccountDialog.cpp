#include "sync/SyncAccountDialog.h"

#include "platform/runtime/Runtime.h"
#include "sync/model/CardDavClient.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SyncAccountDialog::SyncAccountDialog(Runtime &runtime, const SyncAccount &account, const QString &password, QWidget *parent)
    : QDialog(parent)
    , m_runtime(runtime)
    , m_client(new CardDavClient(this))
    , m_account(account)
    , m_server(new QLineEdit(account.server.toString(), this))
    , m_user(new QLineEdit(account.user, this))
    , m_password(new QLineEdit(password, this))
    , m_find(new QPushButton(QStringLiteral("查找通讯录"), this))
    , m_books(new QComboBox(this))
    , m_status(new QLabel(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("SyncAccountDialog"));
    setWindowTitle(QStringLiteral("同步"));
    m_server->setObjectName(QStringLiteral("server"));
    m_server->setPlaceholderText(QStringLiteral("https://dav.example.com/"));
    m_user->setObjectName(QStringLiteral("user"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_books->setObjectName(QStringLiteral("books"));
    m_find->setObjectName(QStringLiteral("find"));
    m_status->setWordWrap(true);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("同步"));

    if (account.isSet())
        m_books->addItem(account.book.toString(), account.book);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器地址:"), m_server);
    form->addRow(QStringLiteral("用户名:"), m_user);
    form->addRow(QStringLiteral("密码:"), m_password);
    form->addRow(QString(), m_find);
    form->addRow(QStringLiteral("通讯录:"), m_books);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(m_buttons);
    setMinimumWidth(480);

    connect(m_find, &QPushButton::clicked, this, &SyncAccountDialog::findBooks);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_server, &QLineEdit::textChanged, this, &SyncAccountDialog::updateButtons);
    connect(m_books, &QComboBox::currentIndexChanged, this, &SyncAccountDialog::updateButtons);
    updateButtons();
}

QUrl SyncAccountDialog::serverUrl() const
{
    QString text = m_server->text().trimmed();
    if (!text.isEmpty() && !text.contains(u"://")) {
        // A server on this machine usually runs without TLS; any other gets
        // HTTPS.
        const QUrl local(QStringLiteral("http://") + text);
        text.prepend(DavTransport::isSafeUrl(local) ? QStringLiteral("http://") : QStringLiteral("https://"));
    }
    return QUrl(text);
}

void SyncAccountDialog::updateButtons()
{
    m_find->setEnabled(!m_server->text().trimmed().isEmpty());
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(m_books->currentIndex() >= 0);
}

void SyncAccountDialog::findBooks()
{
    const QUrl url = serverUrl();
    if (!url.isValid() || !DavTransport::isSafeUrl(url)) {
        m_status->setText(QStringLiteral("只允许 https 地址（本机除外）。"));
        return;
    }
    m_client->transport().setCredentials(m_user->text(), m_password->text());
    m_client->transport().setAcceptedFingerprints(SyncState::acceptedFingerprints());
    m_status->setText(QStringLiteral("正在查找通讯录…"));
    m_find->setEnabled(false);
    m_client->discover(url, [this, url](Discovery found) {
        m_find->setEnabled(true);
        if (found.failure.fault == DavFault::Certificate && !found.failure.fingerprint.isEmpty()) {
            const int answer = m_runtime.MsgBox(
                QStringLiteral("服务器 %1 的证书无法验证。\nSHA-256 指纹:\n%2\n\n只有确认这个指纹属于你的服务器时才可信任。信任并记住它吗？")
                    .arg(url.host(), found.failure.fingerprint),
                MsgBoxStyle::YesNo | MsgBoxStyle::Exclamation | MsgBoxStyle::DefaultButton2);
            QString error;
            if (answer == MsgBoxResult::Yes && SyncState::acceptFingerprint(found.failure.fingerprint, &error)) {
                findBooks();
                return;
            }
        }
        if (found.failure.failed() && found.books.empty()) {
            m_status->setText(found.failure.text);
            return;
        }
        m_books->clear();
        for (const AddressBook &book : found.books) {
            m_books->addItem(book.name + QStringLiteral("  (") + book.url.path() + QLatin1Char(')'), book.url);
            m_books->setItemData(m_books->count() - 1, book.syncCollection, Qt::UserRole + 1);
        }
        const int previous = m_books->findData(m_account.book);
        m_books->setCurrentIndex(previous >= 0 ? previous : 0);
        m_status->setText(QStringLiteral("找到 %1 个通讯录。").arg(found.books.size()));
        updateButtons();
    });
}

SyncAccount SyncAccountDialog::account() const
{
    SyncAccount account;
    account.server = serverUrl();
    account.user = m_user->text();
    account.book = m_books->currentData().toUrl();
    const QVariant sync = m_books->currentData(Qt::UserRole + 1);
    account.syncCollection = sync.isValid() ? sync.toBool() : (account.book == m_account.book && m_account.syncCollection);
    return account;
}

QString SyncAccountDialog::password() const
{
    return m_password->text();
}
