#include "sync/model/SyncEngine.h"

#include "sync/model/DavXml.h"

#include <QHash>
#include <QUuid>

#include <algorithm>

std::vector<ContactCells> rowsAfter(std::vector<ContactCells> rows, const SyncOutcome &outcome)
{
    for (const auto &[row, cells] : outcome.setRows)
        rows.at(row) = cells;
    for (auto it = outcome.removeRows.rbegin(); it != outcome.removeRows.rend(); ++it)
        rows.erase(rows.begin() + *it);
    rows.insert(rows.end(), outcome.addRows.begin(), outcome.addRows.end());
    return rows;
}

bool isGroupCard(const CardProperties &card)
{
    for (const char16_t *name : {u"KIND", u"X-ADDRESSBOOKSERVER-KIND"}) {
        const int at = card.find(name);
        if (at >= 0 && card.properties()[at].text().trimmed().compare(u"group", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

SyncEngine::SyncEngine(CardDavClient &client, QObject *parent) : QObject(parent), m_client(client) {}

void SyncEngine::start(std::vector<ContactCells> rows, SyncState state, SyncQuestions &questions,
                       std::function<void(SyncOutcome)> done)
{
    m_rows = std::move(rows);
    m_state = std::move(state);
    m_questions = &questions;
    m_done = std::move(done);
    m_plan = SyncPlan();
    m_refused.clear();
    m_failure = DavFailure();
    m_pending = 0;
    m_workDone = 0;
    m_workTotal = 0;
    m_running = true;
    m_client.changes(m_state.account.book, m_state.token, m_state.account.syncCollection,
                     [this](BookChanges changes) { guarded([&] { listed(std::move(changes)); }); });
}

void SyncEngine::cancel()
{
    if (!m_running)
        return;
    m_failure.fault = DavFault::Cancelled;
    m_failure.text = QStringLiteral("同步已取消");
    m_client.cancel();
}

void SyncEngine::report()
{
    if (progress)
        progress(m_workDone, std::max(m_workTotal, 1));
}

void SyncEngine::fail(const DavFailure &failure)
{
    m_running = false;
    SyncOutcome outcome;
    outcome.failure = m_failure.fault == DavFault::Cancelled ? m_failure : failure;
    outcome.cancelled = outcome.failure.fault == DavFault::Cancelled;
    outcome.state = m_state;
    auto done = std::move(m_done);
    if (done)
        done(std::move(outcome));
}

void SyncEngine::listed(BookChanges changes)
{
    if (changes.failure.failed()) {
        fail(changes.failure);
        return;
    }
    m_token = changes.token;
    QHash<QString, int> known;
    for (int e = 0; e < int(m_state.entries.size()); ++e)
        known.insert(hrefKey(m_state.entries[e].href), e);

    ServerChanges server;
    QStringList toFetch;
    QSet<QString> listed;
    for (const CardETag &card : changes.changed) {
        const QString key = hrefKey(card.href);
        listed.insert(key);
        const int e = known.value(key, -1);
        if (e < 0 || m_state.entries[e].etag != card.etag)
            toFetch.append(card.href);
    }
    if (changes.full) {
        for (auto it = known.cbegin(); it != known.cend(); ++it)
            if (!listed.contains(it.key()))
                server.removed.insert(it.key());
    } else {
        for (const QString &href : changes.removed)
            if (known.contains(hrefKey(href)))
                server.removed.insert(hrefKey(href));
    }
    m_workTotal = int(toFetch.size());
    report();
    m_client.fetch(m_state.account.book, toFetch, [this, server](FetchedCards cards) {
        guarded([&] { fetched(std::move(cards), server); });
    });
}

void SyncEngine::fetched(FetchedCards cards, const ServerChanges &base)
{
    if (cards.failure.failed()) {
        fail(cards.failure);
        return;
    }
    ServerChanges server = base;
    for (FetchedCard &fetched : cards.cards) {
        CardProperties properties;
        if (!CardProperties::parse(fetched.data, properties) || isGroupCard(properties))
            continue; // no vCard, or a group of contacts: left alone on the server, not in the list
        server.changed.push_back({fetched.href, fetched.etag, std::move(fetched.data), cardCells(properties)});
    }
    m_workDone = m_workTotal;
    report();
    planAndWrite(server);
}

QString SyncEngine::newHref(const QString &uid) const
{
    return m_state.account.book.resolved(QUrl(uid + QStringLiteral(".vcf"))).path(QUrl::FullyEncoded);
}

void SyncEngine::planAndWrite(const ServerChanges &server)
{
    SyncPlanInput input;
    input.rows = &m_rows;
    input.entries = &m_state.entries;
    input.server = &server;
    input.newUid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    input.newHref = [this](const QString &uid) { return newHref(uid); };
    m_plan = makeSyncPlan(input);
    if (!m_plan.conflicts.empty()) {
        std::vector<SyncConflict> answers = m_plan.conflicts;
        if (!m_questions->settle(answers)) {
            m_failure.fault = DavFault::Cancelled;
            fail(m_failure);
            return;
        }
        // The new cards' UIDs are drawn again; nothing has been sent yet.
        m_plan = makeSyncPlan(input, &answers);
    }
    if (m_plan.localRemovals > kRemovalsWithoutQuestion || m_plan.remoteRemovals > kRemovalsWithoutQuestion) {
        if (!m_questions->confirmRemovals(m_plan.localRemovals, m_plan.remoteRemovals)) {
            m_failure.fault = DavFault::Cancelled;
            fail(m_failure);
            return;
        }
    }
    m_refused.assign(m_plan.contacts.size(), false);
    for (const PlannedContact &c : m_plan.contacts)
        if (c.remote != PlannedContact::NoUpload)
            ++m_pending;
    m_workTotal += m_pending;
    report();
    if (m_pending == 0) {
        finish();
        return;
    }
    const QUrl book = m_state.account.book;
    for (size_t i = 0; i < m_plan.contacts.size(); ++i) {
        PlannedContact &c = m_plan.contacts[i];
        if (c.remote == PlannedContact::NoUpload)
            continue;
        const QUrl url = book.resolved(QUrl(c.href));
        auto answered = [this, i](WriteResult result) {
            if (!m_running)
                return;
            guarded([&] { wroteOne(i, std::move(result)); });
        };
        if (c.remote == PlannedContact::Put)
            m_client.put(url, c.card, c.etag, answered);
        else
            m_client.remove(url, c.etag, answered);
    }
}

void SyncEngine::wroteOne(size_t i, WriteResult result)
{
    PlannedContact &c = m_plan.contacts[i];
    if (result.conflict)
        m_refused[i] = true;
    else if (result.failure.failed() && !m_failure.failed())
        m_failure = result.failure;
    else if (c.remote == PlannedContact::Put)
        c.etag = result.etag;
    ++m_workDone;
    report();
    if (--m_pending == 0)
        written();
}

void SyncEngine::guarded(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::bad_alloc &) {
        // Nothing of a sync that ran out of memory reaches the list; the
        // requests still out are called off first, so none answers later.
        m_running = false;
        m_client.cancel();
        DavFailure failure;
        failure.text = QStringLiteral("内存不足");
        m_failure = DavFailure();
        fail(failure);
    }
}

void SyncEngine::written()
{
    if (m_failure.failed()) {
        fail(m_failure);
        return;
    }
    // Uploads the server answered without an ETag, and new cards it refused
    // as existing (a retry after an answer lost on the way: the card may be
    // our own): what does it hold now?
    QStringList hrefs;
    for (size_t i = 0; i < m_plan.contacts.size(); ++i) {
        const PlannedContact &c = m_plan.contacts[i];
        if (c.remote == PlannedContact::Put && c.etag.isEmpty())
            hrefs.append(c.href);
    }
    if (hrefs.isEmpty()) {
        finish();
        return;
    }
    m_client.fetch(m_state.account.book, hrefs, [this](FetchedCards cards) { guarded([&] { refetched(std::move(cards)); }); });
}

void SyncEngine::refetched(FetchedCards cards)
{
    // A card that does not come back keeps an unknown ETag: the next sync
    // fetches it and, its cells being the row's, just records it.
    QHash<QString, const FetchedCard *> byKey;
    for (const FetchedCard &card : cards.cards)
        byKey.insert(hrefKey(card.href), &card);
    for (size_t i = 0; i < m_plan.contacts.size(); ++i) {
        PlannedContact &c = m_plan.contacts[i];
        if (c.remote != PlannedContact::Put || !c.etag.isEmpty())
            continue;
        const FetchedCard *card = byKey.value(hrefKey(c.href));
        if (!card)
            continue;
        if (m_refused[i]) {
            // Ours only when it is the very card we sent.
            CardProperties properties;
            if (!CardProperties::parse(card->data, properties) || properties.uid() != c.uid || cardCells(properties) != c.cells)
                continue;
            m_refused[i] = false;
        }
        c.etag = card->etag;
        c.card = card->data;
    }
    finish();
}

void SyncEngine::finish()
{
    m_running = false;
    SyncOutcome outcome;
    outcome.ok = true;
    outcome.conflicts = int(m_plan.conflicts.size());
    SyncState &state = outcome.state;
    state.account = m_state.account;
    state.token = m_token;
    state.lastSync = QDateTime::currentDateTimeUtc();
    SyncState &unapplied = outcome.stateWithoutRowChanges;
    unapplied = m_state;
    unapplied.entries.clear();
    bool rowsDropped = false;
    for (size_t i = 0; i < m_plan.contacts.size(); ++i) {
        const PlannedContact &c = m_plan.contacts[i];
        if (m_refused[i]) {
            // The server's card changed after we looked: keep what the last
            // sync knew, so the next one shows the conflict.
            ++outcome.conflicts;
            if (c.entry >= 0) {
                state.entries.push_back(m_state.entries[c.entry]);
                unapplied.entries.push_back(m_state.entries[c.entry]);
            }
            continue;
        }
        if (c.local != PlannedContact::NoChange) {
            rowsDropped = true;
            if (c.entry >= 0)
                unapplied.entries.push_back(m_state.entries[c.entry]);
        }
        if (c.remote != PlannedContact::NoUpload)
            ++outcome.sent;
        switch (c.local) {
        case PlannedContact::SetRow:
            outcome.setRows.emplace_back(c.row, c.cells);
            outcome.setHrefs.push_back(c.href);
            break;
        case PlannedContact::AddRow:
            outcome.addRows.push_back(c.cells);
            outcome.addHrefs.push_back(c.href);
            break;
        case PlannedContact::RemoveRow:
            outcome.removeRows.push_back(c.row);
            outcome.removedEntries.push_back(c.entry >= 0 ? m_state.entries[c.entry] : SyncEntry());
            break;
        case PlannedContact::NoChange: break;
        }
        if (c.local != PlannedContact::NoChange)
            ++outcome.received;
        if (c.forget || c.local == PlannedContact::RemoveRow)
            continue;
        SyncEntry entry;
        entry.href = c.href;
        entry.etag = c.etag;
        entry.uid = c.uid;
        entry.cells = c.cells;
        entry.hash = cellsHash(c.cells);
        entry.card = c.card;
        if (c.local == PlannedContact::NoChange)
            unapplied.entries.push_back(entry);
        state.entries.push_back(std::move(entry));
    }
    if (!rowsDropped)
        unapplied.token = m_token;
    std::vector<size_t> byRow(outcome.removeRows.size());
    for (size_t i = 0; i < byRow.size(); ++i)
        byRow[i] = i;
    std::sort(byRow.begin(), byRow.end(), [&](size_t a, size_t b) { return outcome.removeRows[a] < outcome.removeRows[b]; });
    std::vector<int> rowsInOrder;
    std::vector<SyncEntry> entriesInOrder;
    for (size_t i : byRow) {
        rowsInOrder.push_back(outcome.removeRows[i]);
        entriesInOrder.push_back(std::move(outcome.removedEntries[i]));
    }
    outcome.removeRows = std::move(rowsInOrder);
    outcome.removedEntries = std::move(entriesInOrder);
    state.lastCounts = {outcome.received, outcome.sent, outcome.conflicts};
    auto done = std::move(m_done);
    if (done)
        done(std::move(outcome));
}
