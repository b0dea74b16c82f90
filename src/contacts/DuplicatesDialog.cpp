#include "contacts/DuplicatesDialog.h"

#include "contacts/model/ContactMerge.h"
#include "contacts/model/PhoneNumbers.h"
#include "files/format/ContactFields.h"
#include "platform/core/ParallelWork.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Fields whose texts are not all the same are tinted; where a value must be
// chosen the field's title is bold as well.
const QColor kDifferentTint(255, 243, 196);

} // namespace

DuplicatesDialog::DuplicatesDialog(std::vector<DuplicateGroup> groups, DuplicateList list,
                                   const PhoneNumbers &phones, QWidget *parent)
    : QDialog(parent)
    , m_groups(std::move(groups))
    , m_list(std::move(list))
    , m_phones(phones)
{
    setObjectName(u"DuplicatesDialog"_s);
    setWindowTitle(u"查找重复联系人"_s);

    m_title = new QLabel(this);
    m_title->setObjectName(u"groupTitle"_s);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_why = new QLabel(this);
    m_why->setObjectName(u"groupWhy"_s);
    m_why->setWordWrap(true);

    m_table = new QTableWidget(this);
    m_table->setObjectName(u"groupTable"_s);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto *hint = new QLabel(u"底色标出各联系人不同的字段；有下拉框的字段请选择合并后保留的值，"
                            u"勾选“其他值记入备注”可把其余的值写进备注。"_s,
                            this);
    hint->setWordWrap(true);

    m_mergeButton = new QPushButton(u"合并(&M)"_s, this);
    m_mergeButton->setObjectName(u"mergeButton"_s);
    m_skipButton = new QPushButton(u"不是重复(&N)"_s, this);
    m_skipButton->setObjectName(u"notDuplicateButton"_s);
    m_mergeAllButton = new QPushButton(u"合并所有无冲突的组(&A)"_s, this);
    m_mergeAllButton->setObjectName(u"mergeAllButton"_s);
    auto *close = new QPushButton(u"关闭"_s, this);
    close->setObjectName(u"closeButton"_s);
    connect(m_mergeButton, &QPushButton::clicked, this, &DuplicatesDialog::mergeCurrent);
    connect(m_skipButton, &QPushButton::clicked, this, &DuplicatesDialog::skipCurrent);
    connect(m_mergeAllButton, &QPushButton::clicked, this, [this] { mergeAllConflictFree(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_mergeButton);
    buttons->addWidget(m_skipButton);
    buttons->addStretch();
    buttons->addWidget(m_mergeAllButton);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_why);
    layout->addWidget(m_table, 1);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    resize(900, 640);
    showGroup();
}

DuplicatesDialog::~DuplicatesDialog() = default;

const DuplicateGroup *DuplicatesDialog::currentGroup() const
{
    return m_groups.empty() ? nullptr : &m_groups.front();
}

void DuplicatesDialog::showGroup()
{
    m_merge.reset();
    if (m_groups.empty()) {
        m_title->setText(m_groupsSeen == 0 ? u"没有找到重复的联系人。"_s : u"没有更多可能重复的联系人了。"_s);
        m_why->clear();
        clearCellWidgets();
        m_table->clear();
        m_table->setRowCount(0);
        m_table->setColumnCount(0);
        m_choices.clear();
        m_keepBoth.clear();
        m_mergeButton->setEnabled(false);
        m_skipButton->setEnabled(false);
        m_mergeAllButton->setEnabled(false);
        return;
    }
    ++m_groupsSeen;
    const DuplicateGroup &group = m_groups.front();
    m_contacts = m_list.contacts(group.rows);
    m_included.assign(m_contacts.size(), true);
    m_merge = std::make_unique<ContactMerge>(m_contacts, m_phones);
    m_title->setText(u"还有 %1 组可能重复的联系人；这一组 %2 个%3"_s.arg(m_groups.size())
                             .arg(group.rows.size())
                             .arg(group.joinedByNameOnly ? u"（仅同名，请仔细核对）"_s : QString()));
    m_why->setText(group.why([this](const QString &key) -> QString {
        // "+861065529988;ext=12" reads as "+86 10 6552 9988 ext. 12".
        if (!key.startsWith(u'+'))
            return {};
        QString number = key.section(u';', 0, 0);
        if (key.contains(u";ext="_s))
            number += u" ext "_s + key.section(u"ext="_s, 1);
        return m_phones.formatted(number, PhoneForm::International).value_or(QString());
    }));
    m_mergeButton->setEnabled(true);
    m_skipButton->setEnabled(true);
    m_mergeAllButton->setEnabled(true);
    fillTable();
}

void DuplicatesDialog::includedRows(std::vector<int> &rows, std::vector<PackedRow> &contacts) const
{
    const DuplicateGroup &group = m_groups.front();
    for (std::size_t c = 0; c < m_contacts.size(); ++c)
        if (m_included[c]) {
            rows.push_back(group.rows[c]);
            contacts.push_back(m_contacts[c]);
        }
}

void DuplicatesDialog::setIncluded(int contact, bool included)
{
    if (m_groups.empty() || contact < 0 || contact >= int(m_included.size()) || m_included[size_t(contact)] == included)
        return;
    m_included[size_t(contact)] = included;
    std::vector<int> rows;
    std::vector<PackedRow> contacts;
    includedRows(rows, contacts);
    // The values to choose from are those of the contacts that stay in.
    m_merge = std::make_unique<ContactMerge>(contacts, m_phones);
    m_mergeButton->setEnabled(rows.size() >= 2);
    fillTable();
}

void DuplicatesDialog::clearCellWidgets()
{
    // The table lets go of a cell's widget only later (deleteLater): it must
    // no longer be found by its name meanwhile.
    for (int r = 0; r < m_table->rowCount(); ++r)
        for (int c = 0; c < m_table->columnCount(); ++c)
            if (QWidget *widget = m_table->cellWidget(r, c)) {
                widget->setObjectName(QString());
                widget->hide();
                m_table->removeCellWidget(r, c);
            }
}

void DuplicatesDialog::fillTable()
{
    const ContactMerge &merge = *m_merge;
    const int contacts = int(m_contacts.size());
    const int resultColumn = contacts;
    const int keepColumn = contacts + 1;
    // Row 0 says which contacts go into the merge; field f is row f + 1.
    clearCellWidgets();
    m_table->clear();
    m_table->setRowCount(ContactField::Count + 1);
    m_table->setColumnCount(contacts + 2);
    QStringList headers;
    const DuplicateGroup &group = m_groups.front();
    for (int c = 0; c < contacts; ++c)
        headers << u"联系人 %1（第 %2 行）"_s.arg(c + 1).arg(group.rows[size_t(c)] + 1);
    headers << u"合并结果"_s << u"其他值记入备注"_s;
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setVerticalHeaderItem(0, new QTableWidgetItem(u"合并此联系人"_s));
    for (int c = 0; c < contacts; ++c) {
        auto *include = new QCheckBox(m_table);
        include->setObjectName(u"include_%1"_s.arg(c));
        include->setChecked(m_included[size_t(c)]);
        connect(include, &QCheckBox::toggled, this, [this, c](bool on) {
            // Rebuilding the table deletes this box: later, not inside its signal.
            QMetaObject::invokeMethod(this, [this, c, on] { setIncluded(c, on); }, Qt::QueuedConnection);
        });
        m_table->setCellWidget(0, c, include);
    }
    m_choices.assign(ContactField::Count, nullptr);
    m_keepBoth.assign(ContactField::Count, nullptr);
    for (int f = 0; f < ContactField::Count; ++f) {
        const int row = f + 1;
        auto *title = new QTableWidgetItem(contactFieldTitle(f));
        const bool different = merge.textsDiffer(f);
        if (merge.differs(f)) {
            QFont font = title->font();
            font.setBold(true);
            title->setFont(font);
            title->setText(u"≠ "_s + title->text());
        }
        if (different)
            title->setBackground(kDifferentTint);
        m_table->setVerticalHeaderItem(row, title);
        for (int c = 0; c < contacts; ++c) {
            auto *item = new QTableWidgetItem(m_contacts[size_t(c)].cell(f).toString());
            if (!m_included[size_t(c)])
                item->setForeground(m_table->palette().color(QPalette::Disabled, QPalette::Text));
            else if (different)
                item->setBackground(kDifferentTint);
            m_table->setItem(row, c, item);
        }
        const QStringList &choices = merge.choices(f);
        if (merge.differs(f)) {
            auto *box = new QComboBox(m_table);
            box->setObjectName(u"choice_%1"_s.arg(f));
            box->addItems(choices);
            box->setCurrentIndex(merge.choice(f));
            connect(box, &QComboBox::currentIndexChanged, this, [this, f](int index) {
                if (m_merge)
                    m_merge->setChoice(f, index);
            });
            m_table->setCellWidget(row, resultColumn, box);
            m_choices[size_t(f)] = box;
            auto *keep = new QCheckBox(m_table);
            keep->setObjectName(u"keepBoth_%1"_s.arg(f));
            keep->setChecked(merge.keepsOthers(f));
            connect(keep, &QCheckBox::toggled, this, [this, f](bool on) {
                if (m_merge)
                    m_merge->setKeepOthers(f, on);
            });
            m_table->setCellWidget(row, keepColumn, keep);
            m_keepBoth[size_t(f)] = keep;
        } else {
            m_table->setItem(row, resultColumn, new QTableWidgetItem(choices.value(0)));
            m_table->setItem(row, keepColumn, new QTableWidgetItem);
        }
    }
    m_table->resizeColumnsToContents();
    for (int c = 0; c <= resultColumn; ++c)
        m_table->setColumnWidth(c, std::clamp(m_table->columnWidth(c), 120, 260));
}

void DuplicatesDialog::afterMerge(const std::vector<MergeStep> &steps)
{
    // A contact merged away stays in its other groups as the contact it was
    // merged into: a 同名 group of it still means the merged one. One pass
    // over the groups whatever the number of merges (a bulk merge may make
    // a hundred thousand).
    std::vector<std::pair<int, int>> mergedInto; // removed row, the row it went into
    for (const MergeStep &step : steps)
        for (std::size_t i = 1; i < step.rows.size(); ++i)
            mergedInto.emplace_back(step.rows[i], step.rows.front());
    std::sort(mergedInto.begin(), mergedInto.end());
    for (DuplicateGroup &group : m_groups) {
        bool changed = false;
        for (int &row : group.rows) {
            const auto at = std::lower_bound(mergedInto.begin(), mergedInto.end(), std::pair(row, INT_MIN));
            if (at != mergedInto.end() && at->first == row) {
                row = at->second;
                changed = true;
            }
        }
        if (changed) {
            std::sort(group.rows.begin(), group.rows.end());
            group.rows.erase(std::unique(group.rows.begin(), group.rows.end()), group.rows.end());
        }
    }
    std::vector<int> removed;
    removed.reserve(mergedInto.size());
    for (const auto &[row, into] : mergedInto)
        removed.push_back(row);
    m_removed += int(removed.size());
    DuplicateFinder::removeRows(m_groups, removed);
}

void DuplicatesDialog::mergeCurrent()
{
    if (!m_merge || m_groups.empty())
        return;
    std::vector<int> rows;
    std::vector<PackedRow> contacts;
    includedRows(rows, contacts);
    if (rows.size() < 2)
        return;
    // The contacts left out stay as they are, out of this group.
    const std::vector<MergeStep> steps{{rows, m_merge->result()}};
    if (!m_list.merge(steps))
        return;
    m_groups.erase(m_groups.begin());
    afterMerge(steps);
    showGroup();
}

void DuplicatesDialog::skipCurrent()
{
    if (m_groups.empty())
        return;
    if (m_list.notDuplicate)
        m_list.notDuplicate(contactsFingerprint(m_list.contacts(m_groups.front().rows)));
    m_groups.erase(m_groups.begin());
    showGroup();
}

int DuplicatesDialog::mergeAllConflictFree()
{
    // Each group looked at on some core: reading contacts and numbers is
    // safe from every thread, and a bulk merge may look at a hundred
    // thousand groups.
    std::vector<std::optional<PackedRow>> results(m_groups.size());
    forEachSlice(m_groups.size(), threadsFor(m_groups.size(), 512), [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t g = begin; g < end; ++g) {
            const DuplicateGroup &group = m_groups[g];
            if (group.joinedByNameOnly)
                continue;
            const ContactMerge merge(m_list.contacts(group.rows), m_phones);
            if (merge.isConflictFree())
                results[g] = merge.result();
        }
    });
    std::vector<MergeStep> steps;
    std::vector<bool> merged(m_groups.size(), false);
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        if (!results[g])
            continue;
        steps.push_back({m_groups[g].rows, *std::move(results[g])});
        merged[g] = true;
    }
    if (steps.empty() || !m_list.merge(steps))
        return 0;
    std::vector<DuplicateGroup> left;
    for (std::size_t g = 0; g < m_groups.size(); ++g)
        if (!merged[g])
            left.push_back(std::move(m_groups[g]));
    m_groups = std::move(left);
    afterMerge(steps);
    showGroup();
    return int(steps.size());
}
