#include "files/ReopenWithEncoding.h"

#include "files/EncodingChoice.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>

#include <utility>

ReopenWithEncoding::ReopenWithEncoding(QMenu &fileMenu, QAction *before, EncodingChoice &choice, Hooks hooks,
                                       QObject *parent)
    : QObject(parent), m_choice(choice), m_hooks(std::move(hooks))
{
    m_menu = new QMenu(QStringLiteral("以其他编码重新打开"), &fileMenu);
    m_menu->setObjectName(QStringLiteral("reopenMenu"));
    m_menu->menuAction()->setObjectName(QStringLiteral("reopenMenu"));
    const std::pair<const char *, ContactEncoding> encodings[] = {
        {"GB18030", ContactEncoding::Gb18030},
        {"UTF-8", ContactEncoding::Utf8},
        {"Big5", ContactEncoding::Big5},
        // Either byte order: the file's mark, or its zero bytes, tell which.
        {"UTF-16", ContactEncoding::Utf16Le},
    };
    for (const auto &[name, encoding] : encodings) {
        QAction *action = m_menu->addAction(QString::fromLatin1(name));
        action->setObjectName(QStringLiteral("reopen ") + QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, encoding = encoding] { reopen(encoding); });
    }
    fileMenu.insertMenu(before, m_menu);
    updateEnabled();
    connect(&fileMenu, &QMenu::aboutToShow, this, &ReopenWithEncoding::updateEnabled);
}

void ReopenWithEncoding::updateEnabled()
{
    m_menu->setEnabled(!m_hooks.listFile().isEmpty());
}

void ReopenWithEncoding::reopen(ContactEncoding encoding)
{
    const QString path = m_hooks.listFile();
    if (path.isEmpty())
        return;
    // A choice the read did not take (the save question cancelled, the file
    // gone) must not apply to the next one.
    m_choice.chooseForNextRead(encoding);
    const auto dropChoice = qScopeGuard([this] { m_choice.clearChoice(); });
    m_hooks.open(path);
}
