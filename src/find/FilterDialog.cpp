#include "find/FilterDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

FilterDialog::FilterDialog(const FilterChoice &choice, const QStringList &categories, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FilterDialog"));
    setWindowTitle(QStringLiteral("筛选"));
    m_byText = new QRadioButton(QStringLiteral("含有文字(&T):"), this);
    m_byCategory = new QRadioButton(QStringLiteral("分类项(&C):"), this);
    m_text = new QLineEdit(this);
    m_text->setText(choice.kind == FilterChoice::Text ? choice.value : QString());
    m_category = new QComboBox(this);
    m_category->addItems(categories);
    m_category->setEnabled(!categories.isEmpty());
    m_byCategory->setEnabled(!categories.isEmpty());
    if (choice.kind == FilterChoice::Category && categories.contains(choice.value))
        m_category->setCurrentText(choice.value);
    (choice.kind == FilterChoice::Category && !categories.isEmpty() ? m_byCategory : m_byText)->setChecked(true);
    connect(m_text, &QLineEdit::textEdited, m_byText, [this] { m_byText->setChecked(true); });
    connect(m_category, &QComboBox::activated, m_byCategory, [this] { m_byCategory->setChecked(true); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *grid = new QGridLayout;
    grid->addWidget(m_byText, 0, 0);
    grid->addWidget(m_text, 0, 1);
    grid->addWidget(m_byCategory, 1, 0);
    grid->addWidget(m_category, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

FilterChoice FilterDialog::choice() const
{
    if (m_byCategory->isChecked())
        return {FilterChoice::Category, m_category->currentText()};
    return {FilterChoice::Text, m_text->text()};
}
