#pragma once

#include "contacts/model/DuplicateFinder.h"
#include "contacts/model/MergedRows.h"

#include <QByteArray>
#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class ContactMerge;
class PhoneNumbers;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// What the dialog needs of the list, given by its owner: the contacts of
// some rows, and the merges done (all of one call as one undo step; false
// when they could not be done, the owner having said why).
struct DuplicateList
{
    // Called from several threads at once by the bulk merge: it must only
    // read.
    std::function<std::vector<PackedRow>(const std::vector<int> &rows)> contacts;
    std::function<bool(const std::vector<MergeStep> &steps)> merge;
    // A group the user said is no duplicate, by its contacts' fingerprint.
    std::function<void(const QByteArray &fingerprint)> notDuplicate;
};

// The duplicate groups one at a time, side by side: a column per contact, a
// row per field, the fields whose values differ marked, and for each of them
// the value to keep (and whether to keep the others in 备注); a contact can
// be left out of the merge (a colleague sharing the office number). 合并 merges
// the group shown, 不是重复 passes it by, 合并所有无冲突的组 merges every
// group whose contacts differ only by empty fields or equal values (never a
// 同名 group). Nothing is merged but by one of these buttons.
//
// The buttons call public functions that tests call too; the dialog itself
// is shown by its owner, modally or not.
class DuplicatesDialog : public QDialog
{
    Q_OBJECT

public:
    DuplicatesDialog(std::vector<DuplicateGroup> groups, DuplicateList list, const PhoneNumbers &phones,
                     QWidget *parent = nullptr);
    ~DuplicatesDialog() override;

    int groupsLeft() const { return int(m_groups.size()); }
    // The group shown (nullptr when none is left) and its merge choices.
    const DuplicateGroup *currentGroup() const;
    ContactMerge *currentMerge() const { return m_merge.get(); }

    // Whether contact `contact` (a column) of the group shown goes into its
    // merge: all do at first; one left out stays as it is. The choices are
    // made again from the contacts that stay in.
    void setIncluded(int contact, bool included);

    // The buttons. 合并 merges the contacts included (two at least).
    void mergeCurrent();
    void skipCurrent();
    // Returns the number of groups merged.
    int mergeAllConflictFree();

    // How many contacts the merges of this dialog removed.
    int contactsRemoved() const { return m_removed; }

private:
    void showGroup();
    void fillTable();
    void clearCellWidgets();
    void includedRows(std::vector<int> &rows, std::vector<PackedRow> &contacts) const;
    void afterMerge(const std::vector<MergeStep> &steps);

    std::vector<DuplicateGroup> m_groups;
    DuplicateList m_list;
    const PhoneNumbers &m_phones;
    std::vector<PackedRow> m_contacts; // of the group shown, one per column
    std::vector<bool> m_included;      // likewise
    std::unique_ptr<ContactMerge> m_merge;
    int m_removed = 0;
    int m_groupsSeen = 0;

    QLabel *m_title = nullptr;
    QLabel *m_why = nullptr;
    QTableWidget *m_table = nullptr;
    std::vector<QComboBox *> m_choices;  // per field, nullptr where nothing is to choose
    std::vector<QCheckBox *> m_keepBoth; // likewise
    QPushButton *m_mergeButton = nullptr;
    QPushButton *m_skipButton = nullptr;
    QPushButton *m_mergeAllButton = nullptr;
};
