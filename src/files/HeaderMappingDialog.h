#pragma once

#include <QDialog>

#include <vector>

class QComboBox;
class QTableWidget;
struct HeaderTable;

// Before a CSV file with a header row is imported: one line per file column
// with its title, where it goes (a combo box: one of the 21 columns, 姓名 to
// be split, 备注 as "名称: 值", or not imported) and its first few values.
// It opens with the focus on the table: Up and Down go from row to row, and
// a row's choice changes only when its combo box is opened (Alt+Down, F4,
// Space) or typed into.
class HeaderMappingDialog : public QDialog
{
    Q_OBJECT

public:
    HeaderMappingDialog(const HeaderTable &table, const std::vector<int> &mapping, QWidget *parent = nullptr);

    // One target per file column, as the combo boxes show them now.
    std::vector<int> mapping() const;

    // The choices in the order the combo boxes list them.
    static std::vector<int> targets();
    static QString targetText(int target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitToTable();

    QTableWidget *m_table = nullptr;
    std::vector<QComboBox *> m_choices;
};

// Shows the dialog modally; true and the chosen mapping on 导入, false on 取消.
bool askHeaderMapping(QWidget *parent, const HeaderTable &table, std::vector<int> &mapping);
