#pragma once

#include <QDialog>

#include <vector>

class QButtonGroup;
class QListWidget;

// What to print or write to PDF.
struct PrintOptions
{
    enum Scope { AllContacts, SelectedContacts, ShownContacts };
    std::vector<int> columns; // contact columns 1..21, in the order printed
    bool landscape = false;
    Scope scope = AllContacts;
};

// Before printing: the columns (ticked, in the order listed; drag to
// reorder), portrait or landscape, and which contacts.
class PrintOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    // `shownAvailable`: the list is filtered, so 显示的联系人 means something.
    PrintOptionsDialog(const PrintOptions &options, bool shownAvailable, QWidget *parent = nullptr);
    PrintOptions options() const;

private:
    QListWidget *m_columns = nullptr;
    QButtonGroup *m_orientation = nullptr;
    QButtonGroup *m_scope = nullptr;
};

// Shows the dialog modally; true with the options changed in place on 确定.
bool askPrintOptions(QWidget *parent, PrintOptions &options, bool shownAvailable);
