#include "contacts/ContactTools.h"

#include "contacts/ContactMergeStep.h"
#include "contacts/DuplicatesDialog.h"
#include "contacts/model/ContactMerge.h"
#include "contacts/model/DuplicateFinder.h"
#include "contacts/model/NameFold.h"
#include "contacts/model/PhoneNumbers.h"
#include "contacts/model/PhoneRewrite.h"
#include "editing/ListCommand.h"
#include "editing/ListHistory.h"
#include "files/format/ContactFields.h"
#include "platform/controls/ProgressScope.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/grid/FlexGrid.h"
#include "platform/runtime/EventGuard.h"
#include "rows/ContactList.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <map>
#include <new>

using namespace Qt::StringLiterals;

namespace {

// Grid row of contact 0: the header row is fixed.
constexpr int kFirstContactRow = 1;

std::vector<DuplicateGroup> findGroups(const FlexGrid &grid)
{
    if (grid.Rows() <= kFirstContactRow)
        return {};
    return DuplicateFinder(PhoneNumbers::forSettings(), NameFold::instance()).find(grid.bodyRows(kFirstContactRow));
}

} // namespace

ContactTools::ContactTools(QWidget &window, QMenuBar &menuBar, QAction *before, ContactList &list,
                           ListHistory &history, StatusBarControl &statusBar, Runtime &runtime,
                           std::function<void()> settle)
    : QObject(&window)
    , m_window(window)
    , m_list(list)
    , m_history(history)
    , m_statusBar(statusBar)
    , m_runtime(runtime)
    , m_settle(std::move(settle))
{
    m_menu = new QMenu(u"工具(&T)"_s, &menuBar);
    m_menu->setObjectName(u"mnTools"_s);
    menuBar.insertMenu(before, m_menu);
    m_findDuplicates = m_menu->addAction(u"查找重复联系人...(&D)"_s);
    m_findDuplicates->setObjectName(u"mnFindDuplicates"_s);
    m_formatPhones = m_menu->addAction(u"规范电话号码格式...(&P)"_s);
    m_formatPhones->setObjectName(u"mnFormatPhones"_s);
    // Like the window's other commands, these never start inside another
    // one (from its event processing): they are refused with a beep.
    auto command = [this](void (ContactTools::*run)()) {
        return [this, run] { runListCommand(m_history, m_runtime, [this, run] { (this->*run)(); }); };
    };
    connect(m_findDuplicates, &QAction::triggered, this, command(&ContactTools::findDuplicates));
    connect(m_formatPhones, &QAction::triggered, this, command(&ContactTools::formatPhoneNumbers));
    // What the user said is no duplicate holds for this list only: a fresh
    // history is another list (opened, new).
    connect(&m_history, &ListHistory::listChanged, this, [this] {
        if (m_history.stepCount() == 0)
            m_notDuplicates.clear();
    });
}

void ContactTools::reportOutOfMemory()
{
    m_runtime.MsgBox(u"内存不足"_s, MsgBoxStyle::Critical);
}

void ContactTools::findDuplicates()
{
    m_settle();
    FlexGrid &grid = m_list.grid();
    std::vector<DuplicateGroup> groups;
    try {
        const ProgressScope progress(m_statusBar, m_runtime);
        groups = findGroups(grid);
        std::vector<DuplicateGroup> kept;
        if (m_notDuplicates.isEmpty())
            kept = std::move(groups);
        for (DuplicateGroup &group : groups) { // empty when nothing was passed by
            std::vector<PackedRow> contacts;
            for (int row : group.rows)
                contacts.push_back(grid.bodyRow(kFirstContactRow + row));
            if (!m_notDuplicates.contains(contactsFingerprint(contacts)))
                kept.push_back(std::move(group));
        }
        groups = std::move(kept);
    } catch (const std::bad_alloc &) {
        reportOutOfMemory();
        return;
    }
    if (groups.empty()) {
        m_runtime.MsgBox(u"没有找到可能重复的联系人。"_s, MsgBoxStyle::Information);
        return;
    }
    DuplicateList list;
    list.contacts = [&grid](const std::vector<int> &rows) {
        std::vector<PackedRow> contacts;
        contacts.reserve(rows.size());
        for (int row : rows)
            contacts.push_back(grid.bodyRow(kFirstContactRow + row));
        return contacts;
    };
    list.merge = [this](const std::vector<MergeStep> &steps) { return merge(steps); };
    list.notDuplicate = [this](const QByteArray &fingerprint) { m_notDuplicates.insert(fingerprint); };
    DuplicatesDialog dialog(std::move(groups), std::move(list), PhoneNumbers::forSettings(), &m_window);
    if (m_showDuplicates)
        m_showDuplicates(dialog);
    else
        dialog.exec();
    if (dialog.contactsRemoved() > 0)
        m_statusBar.setSimpleText(u"已合并重复的联系人，少了 %1 个联系人"_s.arg(dialog.contactsRemoved()));
    if (m_window.isVisible())
        grid.SetFocus();
}

bool ContactTools::merge(const std::vector<MergeStep> &steps)
{
    try {
        const GridSpot before = m_list.spot();
        const auto rows = std::make_shared<const MergedRows>(m_list.grid(), kFirstContactRow, steps);
        auto step = std::make_unique<ContactMergeStep>(m_list, u"合并重复的联系人"_s, rows);
        const int target = rows->firstMergedRow();
        step->spotBefore = before;
        step->spotAfter = GridSpot::cell(target, 1);
        // Everything that can run out of memory is done but the push, which
        // takes the change back itself when it fails: the change only moves
        // row handles.
        rows->apply(m_list.grid());
        m_history.push(std::move(step));
        m_list.placeCursor(GridSpot::cell(target, 1));
        return true;
    } catch (const std::bad_alloc &) {
        reportOutOfMemory();
        return false;
    }
}

void ContactTools::formatPhoneNumbers()
{
    m_settle();
    FlexGrid &grid = m_list.grid();
    const int top = std::min(grid.Row(), grid.RowSel());
    const int bottom = std::max(grid.Row(), grid.RowSel());
    const int left = std::max(1, std::min(grid.Col(), grid.ColSel()));
    const int right = std::max(grid.Col(), grid.ColSel());
    std::vector<int> selectedFields;
    for (int col = left; col <= right; ++col)
        selectedFields.push_back(col - 1);
    const std::vector<int> phones = phoneFields();
    const bool blockHasPhones = std::any_of(phones.begin(), phones.end(), [&](int f) {
        return std::find(selectedFields.begin(), selectedFields.end(), f) != selectedFields.end();
    });
    const bool selectionOffered = blockHasPhones && (top != bottom || left != right) && top >= kFirstContactRow;
    const std::optional<PhoneFormatRequest> request =
            m_choosePhoneFormat ? m_choosePhoneFormat(selectionOffered) : askPhoneFormat(&m_window, selectionOffered);
    if (!request || grid.Rows() <= kFirstContactRow)
        return;
    const bool whole = request->wholeList || !selectionOffered;
    const int firstRow = whole ? kFirstContactRow : top;
    const int lastRow = whole ? grid.Rows() - 1 : bottom;

    try {
        PhoneRewrite rewrite;
        std::vector<std::pair<int, PackedRow>> bodies; // grid row, its new body
        {
            const ProgressScope progress(m_statusBar, m_runtime);
            const std::span<const PackedRow> rows =
                    grid.bodyRows(firstRow).first(std::size_t(lastRow - firstRow + 1));
            rewrite = rewritePhoneCells(rows, whole ? phones : selectedFields, request->form,
                                        PhoneNumbers::forSettings());
            // Every new body is made before the list changes: running out of
            // memory leaves it as it was.
            PackedRowBuilder builder;
            for (std::size_t i = 0; i < rewrite.changes.size();) {
                const int row = rewrite.changes[i].row;
                const PackedRow &old = rows[size_t(row)];
                const int cells = std::max(old.cellCount(), int(ContactField::Count));
                std::size_t next = i;
                for (int f = 0; f < cells; ++f) {
                    if (next < rewrite.changes.size() && rewrite.changes[next].row == row
                        && rewrite.changes[next].field == f)
                        builder.append(rewrite.changes[next++].text);
                    else
                        builder.append(old.cell(f));
                }
                bodies.emplace_back(firstRow + row, builder.take());
                i = next;
            }
        }
        if (!bodies.empty()) {
            std::unique_ptr<RowsChange> change = m_history.beginRowsChange(u"规范电话号码格式"_s);
            for (const auto &[row, body] : bodies)
                change->touch(row);
            for (auto &[row, body] : bodies)
                grid.setBodyRow(row, std::move(body));
            m_history.finishRowsChange(std::move(change));
        }
        QString message = u"已规范 %1 个电话号码。"_s.arg(rewrite.changes.size());
        if (rewrite.invalidCells > 0)
            message += u"\n有 %1 个单元格不是有效的电话号码，保持原样。"_s.arg(rewrite.invalidCells);
        m_runtime.MsgBox(message, MsgBoxStyle::Information);
    } catch (const std::bad_alloc &) {
        reportOutOfMemory();
    }
    if (m_window.isVisible())
        grid.SetFocus();
}

QString ContactTools::importNote(int firstNewRow)
{
    try {
        std::vector<DuplicateGroup> groups = findGroups(m_list.grid());
        // A same name alone is too weak to say so after every import.
        groups.erase(std::remove_if(groups.begin(), groups.end(),
                                    [](const DuplicateGroup &g) { return g.joinedByNameOnly; }),
                     groups.end());
        const int n = DuplicateFinder::countJoiningEarlierRows(groups, firstNewRow - kFirstContactRow);
        if (n > 0)
            return u"有 %1 个导入的联系人可能与已有联系人重复"_s.arg(n);
    } catch (const std::bad_alloc &) {
        // The note is a courtesy: the import itself is done.
    }
    return {};
}
