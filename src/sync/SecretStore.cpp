#include "sync/SecretStore.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Fonaro CardDAV");

void runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

QString secretAccountName(const QString &user, const QString &host, int port)
{
    return user + QLatin1Char('@') + host + (port > 0 ? QLatin1Char(':') + QString::number(port) : QString());
}

QString KeychainSecretStore::read(const QString &account)
{
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(account);
    runJob(job);
    return job.error() == QKeychain::NoError ? job.textData() : QString();
}

bool KeychainSecretStore::write(const QString &account, const QString &password, QString *error)
{
    QKeychain::WritePasswordJob job(kService);
    job.setKey(account);
    job.setTextData(password);
    runJob(job);
    if (job.error() == QKeychain::NoError)
        return true;
    *error = job.errorString();
    return false;
}
