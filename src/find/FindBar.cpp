#include "find/FindBar.h"

#include "platform/controls/ControlAccessible.h"
#include "platform/controls/LineEditAccessible.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

constexpr int kEditWidthChars = 18;

} // namespace

FindBar::FindBar(QWidget *parent)
    : QFrame(parent), m_edit(new QLineEdit(this)), m_scope(new QComboBox(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("findBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto *caption = new QLabel(QStringLiteral("查找："), this);
    caption->setBuddy(m_edit);
    layout->addWidget(caption);

    m_edit->setObjectName(QStringLiteral("findText"));
    // The bar lives in the status bar's strip: the edit gets the strip's
    // height, with a thin frame of its own instead of the style's tall one.
    m_edit->setFrame(false);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(mid); padding: 0 2px; }"));
    m_edit->setFixedWidth(m_edit->fontMetrics().averageCharWidth() * kEditWidthChars + 8);
    m_edit->setClearButtonEnabled(false);
    m_edit->installEventFilter(this);
    useClampedTextAccessibility(m_edit);
    layout->addWidget(m_edit);

    // One choice for find and replace alike, beside the text it applies to.
    m_scope->setObjectName(QStringLiteral("findScope"));
    m_scope->addItems({QStringLiteral("全部"), QStringLiteral("当前列"), QStringLiteral("选定区域")});
    m_scope->setAccessibleName(QStringLiteral("查找范围"));
    m_scope->setToolTip(QStringLiteral("在哪里查找和替换"));
    m_scope->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(m_scope);

    m_status->setObjectName(QStringLiteral("findStatus"));
    useNotificationAccessibility(m_status);
    m_status->hide();
    m_status->setMinimumWidth(m_status->fontMetrics().horizontalAdvance(QStringLiteral("正在查找...")) + 4);
    layout->addWidget(m_status);

    connect(m_edit, &QLineEdit::textEdited, this, &FindBar::textEdited);
}

QString FindBar::text() const
{
    return m_edit->text();
}

FindScope::Place FindBar::scopePlace() const
{
    return FindScope::Place(std::max(0, m_scope->currentIndex()));
}

QString FindBar::status() const
{
    return m_status->text();
}

void FindBar::setStatus(const QString &status)
{
    setNotificationText(m_status, status);
}

void FindBar::open()
{
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Q_EMIT findRequested(key->modifiers() & Qt::ShiftModifier ? FindDirection::Previous
                                                                       : FindDirection::Next);
            return true;
        case Qt::Key_Escape:
            Q_EMIT closeRequested();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
