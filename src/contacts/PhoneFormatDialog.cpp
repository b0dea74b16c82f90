#include "contacts/PhoneFormatDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PhoneFormatDialog::PhoneFormatDialog(bool selectionOffered, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"PhoneFormatDialog"_s);
    setWindowTitle(u"规范电话号码格式"_s);

    auto *forms = new QGroupBox(u"格式"_s, this);
    m_national = new QRadioButton(u"国内格式（138 0013 8000）"_s, forms);
    m_international = new QRadioButton(u"国际格式（+86 138 0013 8000）"_s, forms);
    m_e164 = new QRadioButton(u"E.164（+8613800138000）"_s, forms);
    m_national->setObjectName(u"nationalForm"_s);
    m_international->setObjectName(u"internationalForm"_s);
    m_e164->setObjectName(u"e164Form"_s);
    m_national->setChecked(true);
    auto *formLayout = new QVBoxLayout(forms);
    formLayout->addWidget(m_national);
    formLayout->addWidget(m_international);
    formLayout->addWidget(m_e164);

    auto *scope = new QGroupBox(u"范围"_s, this);
    m_selection = new QRadioButton(u"所选单元格中的电话"_s, scope);
    m_wholeList = new QRadioButton(u"整个列表的电话"_s, scope);
    m_selection->setObjectName(u"selectionScope"_s);
    m_wholeList->setObjectName(u"wholeListScope"_s);
    m_selection->setEnabled(selectionOffered);
    (selectionOffered ? m_selection : m_wholeList)->setChecked(true);
    auto *scopeLayout = new QVBoxLayout(scope);
    scopeLayout->addWidget(m_selection);
    scopeLayout->addWidget(m_wholeList);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(forms);
    layout->addWidget(scope);
    layout->addWidget(buttons);
}

PhoneFormatRequest PhoneFormatDialog::request() const
{
    PhoneFormatRequest r;
    r.form = m_e164->isChecked()            ? PhoneForm::E164
             : m_international->isChecked() ? PhoneForm::International
                                            : PhoneForm::National;
    r.wholeList = !m_selection->isChecked();
    return r;
}

std::optional<PhoneFormatRequest> askPhoneFormat(QWidget *parent, bool selectionOffered)
{
    PhoneFormatDialog dialog(selectionOffered, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.request();
}
