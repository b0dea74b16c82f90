#pragma once

#include "find/FilterController.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;

// What to filter by: a text (the find bar's, at first) or one of the list's
// categories.
class FilterDialog : public QDialog
{
    Q_OBJECT

public:
    FilterDialog(const FilterChoice &choice, const QStringList &categories, QWidget *parent = nullptr);
    FilterChoice choice() const;

private:
    QRadioButton *m_byText;
    QRadioButton *m_byCategory;
    QLineEdit *m_text;
    QComboBox *m_category;
};
