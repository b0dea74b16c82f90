#pragma once

#include "files/format/TransferEncoding.h"

#include <QDialog>

#include <functional>
#include <vector>

class HeaderCsvSource;
class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableWidget;

// Before a CSV file with a header row is imported: the encoding it is read
// in (the one detected, or another; a change reads the file again and shows
// the new reading, and bytes the encoding cannot read are warned about),
// then one line per file column with its title, where it goes (a combo box:
// one of the 21 columns, 姓名 to be split, 备注 as "名称: 值", or not
// imported) and its first few values. It opens with the focus on the table:
// Up and Down go from row to row, and a row's choice changes only when its
// combo box is opened (Alt+Down, F4, Space) or typed into.
class HeaderMappingDialog : public QDialog
{
    Q_OBJECT

public:
    // Reads `source` again in `encoding` and guesses its columns' targets
    // into `guessed`; false leaves both as they were (the user cancelled).
    using ReadAgain = std::function<bool(HeaderCsvSource &source, TransferEncoding encoding, std::vector<int> &guessed)>;

    // `mapping` starts as the targets guessed for the reading `source`
    // holds. Without `readAgain`, another encoding is read right here.
    HeaderMappingDialog(HeaderCsvSource &source, const std::vector<int> &mapping, QWidget *parent = nullptr,
                        ReadAgain readAgain = {});

    // One target per file column, as the combo boxes show them now.
    std::vector<int> mapping() const;

    // The choices in the order the combo boxes list them.
    static std::vector<int> targets();
    static QString targetText(int target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void encodingChosen(int index);
    void fill(const std::vector<int> &mapping);
    void fitToTable();

    HeaderCsvSource &m_source;
    ReadAgain m_readAgain;
    QComboBox *m_encoding = nullptr;
    QLabel *m_intro = nullptr;
    QLabel *m_invalid = nullptr;
    QLabel *m_noKnownTitle = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_import = nullptr;
    std::vector<QComboBox *> m_choices;
    QStandardItemModel *m_targets = nullptr; // the choices, one list every row's combo box shows
    std::vector<int> m_guessed; // the targets guessed for the reading shown
};

// Shows the dialog modally; true and the chosen mapping on 导入 (the source
// then read in the encoding chosen), false on 取消.
bool askHeaderMapping(QWidget *parent, HeaderCsvSource &source, std::vector<int> &mapping,
                      HeaderMappingDialog::ReadAgain readAgain = {});
