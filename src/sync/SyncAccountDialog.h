#pragma once

#include "sync/model/SyncState.h"

#include <QDialog>

class CardDavClient;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Runtime;

// The account a list syncs with: the server's address, user name and
// password, and the address book, chosen from those the server lists
// (found through /.well-known/carddav, the principal and its home set).
// A certificate that does not verify is trusted only when the user accepts
// its fingerprint, through the runtime's question.
class SyncAccountDialog : public QDialog
{
    Q_OBJECT

public:
    SyncAccountDialog(Runtime &runtime, const SyncAccount &account, const QString &password, QWidget *parent = nullptr);

    SyncAccount account() const;
    QString password() const;

    // Asks the server for its address books (also what 查找通讯录 does).
    void findBooks();

private:
    void updateButtons();
    QUrl serverUrl() const;

    Runtime &m_runtime;
    CardDavClient *m_client;
    SyncAccount m_account;
    QLineEdit *m_server;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QPushButton *m_find;
    QComboBox *m_books;
    QLabel *m_status;
    QDialogButtonBox *m_buttons;
};
