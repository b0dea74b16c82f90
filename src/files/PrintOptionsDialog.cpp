#include "files/PrintOptionsDialog.h"

#include "files/ContactPrinter.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

PrintOptionsDialog::PrintOptionsDialog(const PrintOptions &options, bool shownAvailable, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintOptionsDialog"));
    setWindowTitle(QStringLiteral("打印设置"));

    m_columns = new QListWidget(this);
    m_columns->setObjectName(QStringLiteral("printColumns"));
    m_columns->setDragDropMode(QAbstractItemView::InternalMove);
    // The chosen columns first, in their order, then the others.
    std::vector<int> order = options.columns;
    for (int c = 1; c <= 21; ++c) {
        if (std::find(order.begin(), order.end(), c) == order.end())
            order.push_back(c);
    }
    for (const int c : order) {
        auto *item = new QListWidgetItem(ContactPrinter::columnTitle(c), m_columns);
        item->setData(Qt::UserRole, c);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        const bool chosen = std::find(options.columns.begin(), options.columns.end(), c) != options.columns.end();
        item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }

    auto radioGroup = [this](const QString &title, const QStringList &captions, int checked, QButtonGroup *&group) {
        auto *box = new QGroupBox(title, this);
        auto *layout = new QVBoxLayout(box);
        group = new QButtonGroup(box);
        for (int i = 0; i < captions.size(); ++i) {
            auto *button = new QRadioButton(captions[i], box);
            group->addButton(button, i);
            layout->addWidget(button);
        }
        group->button(checked)->setChecked(true);
        return box;
    };
    QGroupBox *orientation = radioGroup(QStringLiteral("方向"), {QStringLiteral("纵向(&P)"), QStringLiteral("横向(&L)")},
                                        options.landscape ? 1 : 0, m_orientation);
    QGroupBox *scope = radioGroup(QStringLiteral("联系人"),
                                  {QStringLiteral("全部联系人(&A)"), QStringLiteral("选中的联系人(&S)"),
                                   QStringLiteral("显示的联系人(&F)")},
                                  options.scope, m_scope);
    m_scope->button(PrintOptions::ShownContacts)->setEnabled(shownAvailable);
    if (!shownAvailable && options.scope == PrintOptions::ShownContacts)
        m_scope->button(PrintOptions::AllContacts)->setChecked(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *side = new QVBoxLayout;
    side->addWidget(orientation);
    side->addWidget(scope);
    side->addStretch();
    auto *columns = new QVBoxLayout;
    columns->addWidget(new QLabel(QStringLiteral("打印的列(拖动可调整顺序):"), this));
    columns->addWidget(m_columns);
    auto *body = new QHBoxLayout;
    body->addLayout(columns, 1);
    body->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
}

PrintOptions PrintOptionsDialog::options() const
{
    PrintOptions chosen;
    for (int i = 0; i < m_columns->count(); ++i) {
        const QListWidgetItem *item = m_columns->item(i);
        if (item->checkState() == Qt::Checked)
            chosen.columns.push_back(item->data(Qt::UserRole).toInt());
    }
    chosen.landscape = m_orientation->checkedId() == 1;
    chosen.scope = PrintOptions::Scope(std::max(0, m_scope->checkedId()));
    return chosen;
}

bool askPrintOptions(QWidget *parent, PrintOptions &options, bool shownAvailable)
{
    PrintOptionsDialog dialog(options, shownAvailable, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.options();
    if (options.columns.empty())
        options.columns = ContactPrinter::defaultColumns();
    return true;
}
