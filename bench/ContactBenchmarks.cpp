// Finding duplicate contacts in the whole list: every contact's phone
// numbers, e-mail addresses and folded name made into keys and grouped, set
// against hashing the same cells' texts as they are (the least any grouping
// must do). One contact in ten is an earlier one again, its mobile number
// written in another form and its name in Traditional characters.

#include "BenchSession.h"
#include "Benchmarks.h"
#include "FloorReport.h"

#include "contacts/model/DuplicateFinder.h"
#include "contacts/model/NameFold.h"
#include "contacts/model/PhoneNumbers.h"
#include "files/format/ContactFields.h"
#include "platform/core/ParallelWork.h"

#include <QHash>

#include <atomic>
#include <map>

namespace {

using benchmark::State;

// The list with duplicates: every tenth contact repeats the one five rows
// before it, mobile as "+86 138 0013 8000" and name with 張 for 张.
const std::vector<PackedRow> &listWithDuplicates(BenchSession &session, int rows)
{
    static std::map<int, std::vector<PackedRow>> lists;
    auto found = lists.find(rows);
    if (found != lists.end())
        return found->second;
    const std::vector<PackedRow> &generated = session.contacts(rows);
    std::vector<PackedRow> list = generated;
    for (std::size_t i = 10; i < list.size(); i += 10) {
        const PackedRow &earlier = generated[i - 5];
        const QString mobile = earlier.cell(ContactField::Mobile).toString();
        QString name = earlier.cell(ContactField::FamilyName).toString();
        name.replace(QChar(u'张'), QChar(u'張'));
        list[i] = earlier.withCell(ContactField::Mobile, QStringLiteral("+86 ") + mobile.left(3) + u' '
                                                         + mobile.mid(3, 4) + u' ' + mobile.mid(7))
                          .withCell(ContactField::FamilyName, name);
    }
    return lists.emplace(rows, std::move(list)).first->second;
}

void findDuplicates(State &state, BenchSession &session, int rows)
{
    const std::vector<PackedRow> &list = listWithDuplicates(session, rows);
    const PhoneNumbers phones(QStringLiteral("CN"));
    const DuplicateFinder finder(phones, NameFold::instance());
    std::size_t groups = 0;
    for (auto _ : state) {
        startCold(state);
        groups = finder.find(list).size();
    }
    if (groups < list.size() / 10 - 1)
        state.SkipWithError(("duplicates were missed: " + std::to_string(groups) + " groups").c_str());
    state.counters["groups"] = double(groups);
    state.SetItemsProcessed(state.iterations() * rows);
}

// The floor: the key cells' texts hashed as they are, on every core.
void hashKeyCells(State &state, BenchSession &session, int rows)
{
    const std::vector<PackedRow> &list = listWithDuplicates(session, rows);
    constexpr int kFields[] = {ContactField::FamilyName, ContactField::GivenName, ContactField::WorkPhone,
                               ContactField::HomePhone, ContactField::Mobile, ContactField::Email};
    for (auto _ : state) {
        startCold(state);
        std::atomic<size_t> sum = 0;
        forEachSlice(list.size(), threadsFor(list.size()), [&](int, std::size_t begin, std::size_t end) {
            size_t h = 0;
            for (std::size_t r = begin; r < end; ++r)
                for (int f : kFields)
                    h ^= qHash(list[r].cell(f));
            sum += h;
        });
        benchmark::DoNotOptimize(sum.load());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

std::string name(const char *what, int rows)
{
    return std::string(what) + "/" + sizeLabel(rows);
}

} // namespace

void registerContactBenchmarks(BenchSession &session, FloorReport &report)
{
    NameFold::instance(); // its table is made once per program, not per scan
    for (const int rows : session.sizes()) {
        wholeList(addBenchmark(name("Baseline_HashKeyCells", rows),
                               [&session, rows](State &state) { hashKeyCells(state, session, rows); }),
                  rows);
        wholeList(addBenchmark(name("FindDuplicates", rows),
                               [&session, rows](State &state) { findDuplicates(state, session, rows); }),
                  rows);
    }
    for (const int rows : session.sizes())
        report.compare("Find duplicates " + sizeLabel(rows), name("FindDuplicates", rows),
                       {name("Baseline_HashKeyCells", rows)}, "hashing the key cells' texts");
}
