#pragma once

#include "contacts/model/PhoneNumbers.h"

#include <QDialog>

#include <optional>

class QRadioButton;

// What 规范电话号码格式 is to do: the form, and whether only the selected
// cells or the whole list.
struct PhoneFormatRequest
{
    PhoneForm form = PhoneForm::National;
    bool wholeList = true;
};

// Asks for the form (with an example of each) and the cells.
class PhoneFormatDialog : public QDialog
{
    Q_OBJECT

public:
    // `selectionOffered`: a block of cells is selected, so "所选单元格" can be
    // chosen (and is chosen first).
    explicit PhoneFormatDialog(bool selectionOffered, QWidget *parent = nullptr);

    PhoneFormatRequest request() const;

private:
    QRadioButton *m_national = nullptr;
    QRadioButton *m_international = nullptr;
    QRadioButton *m_e164 = nullptr;
    QRadioButton *m_selection = nullptr;
    QRadioButton *m_wholeList = nullptr;
};

// Shows the dialog modally: the request on 确定, nothing on 取消.
std::optional<PhoneFormatRequest> askPhoneFormat(QWidget *parent, bool selectionOffered);
