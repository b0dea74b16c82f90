#include "sync/SyncConflictDialog.h"

#include "files/format/PersonName.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString kindText(SyncConflict::Kind kind)
{
    switch (kind) {
    case SyncConflict::BothChanged: return QStringLiteral("两边都改了");
    case SyncConflict::DeletedHere: return QStringLiteral("本地已删除，服务器上改了");
    case SyncConflict::DeletedOnServer: return QStringLiteral("服务器上已删除，本地改了");
    }
    return {};
}

} // namespace

QString SyncConflictDialog::sideText(const ContactCells &side, const ContactCells &other, bool deleted)
{
    if (deleted)
        return QStringLiteral("（已删除）");
    QStringList lines;
    lines.append(joinPersonName(side[ContactField::FamilyName], side[ContactField::GivenName]));
    for (int field = 0; field < ContactField::Count; ++field)
        if (side[field] != other[field] && field != ContactField::FamilyName && field != ContactField::GivenName)
            lines.append(contactFieldTitle(field) + QStringLiteral(": ") + side[field]);
    return lines.join(QLatin1Char('\n'));
}

SyncConflictDialog::SyncConflictDialog(const std::vector<SyncConflict> &conflicts, QWidget *parent)
    : QDialog(parent), m_conflicts(conflicts), m_table(new QTableWidget(int(conflicts.size()), 4, this))
{
    setObjectName(QStringLiteral("SyncConflictDialog"));
    setWindowTitle(QStringLiteral("同步冲突"));
    m_table->setObjectName(QStringLiteral("conflicts"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("情况"), QStringLiteral("本地"), QStringLiteral("服务器"), QStringLiteral("处理")});
    m_table->verticalHeader()->setVisible(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(true);
    for (int i = 0; i < int(conflicts.size()); ++i) {
        const SyncConflict &c = conflicts[size_t(i)];
        m_table->setItem(i, 0, new QTableWidgetItem(kindText(c.kind)));
        m_table->setItem(i, 1, new QTableWidgetItem(sideText(c.local, c.server, c.kind == SyncConflict::DeletedHere)));
        m_table->setItem(i, 2, new QTableWidgetItem(sideText(c.server, c.local, c.kind == SyncConflict::DeletedOnServer)));
        auto *choice = new QComboBox(m_table);
        switch (c.kind) {
        case SyncConflict::BothChanged:
            choice->addItem(QStringLiteral("保留本地"), int(SyncChoice::KeepLocal));
            choice->addItem(QStringLiteral("保留服务器"), int(SyncChoice::KeepServer));
            choice->addItem(QStringLiteral("两者都保留"), int(SyncChoice::KeepBoth));
            break;
        case SyncConflict::DeletedHere:
            choice->addItem(QStringLiteral("保留服务器"), int(SyncChoice::KeepServer));
            choice->addItem(QStringLiteral("也从服务器删除"), int(SyncChoice::Delete));
            break;
        case SyncConflict::DeletedOnServer:
            choice->addItem(QStringLiteral("保留本地"), int(SyncChoice::KeepLocal));
            choice->addItem(QStringLiteral("也从本地删除"), int(SyncChoice::Delete));
            break;
        }
        m_table->setCellWidget(i, 3, choice);
        m_choices.push_back(choice);
    }
    m_table->resizeRowsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("这些联系人在本地和服务器上不一致，请选择每一个的处理方式："), this));
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(760, 420);
}

std::vector<SyncConflict> SyncConflictDialog::answers() const
{
    std::vector<SyncConflict> result = m_conflicts;
    for (size_t i = 0; i < result.size(); ++i)
        result[i].choice = SyncChoice(m_choices[i]->currentData().toInt());
    return result;
}
