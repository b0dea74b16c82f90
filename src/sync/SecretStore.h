#pragma once

#include <QString>

// Where a sync account's password is kept: the desktop's keyring, never a
// settings file or a log. Tests use a store of their own.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // The password saved for `account`, empty when none is (or the keyring
    // cannot be reached).
    virtual QString read(const QString &account) = 0;
    // False with `error` when the keyring refused it.
    virtual bool write(const QString &account, const QString &password, QString *error) = 0;
};

// The keyring through QtKeychain (Secret Service, KWallet), waited for on an
// event loop of its own. Never falls back to a plain-text file.
class KeychainSecretStore : public SecretStore
{
public:
    QString read(const QString &account) override;
    bool write(const QString &account, const QString &password, QString *error) override;
};

// The keyring's name for the password of `user` at `book`'s server.
QString secretAccountName(const QString &user, const QString &host, int port);
