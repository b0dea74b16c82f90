#pragma once

#include "sync/model/SyncState.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// A card one sync's step put into the list, or whose cells it gave a row.
struct SyncStepCard
{
    QString href;
    QByteArray cellsBefore; // cellsHash() of the row before the step; empty when the step added the row
};

// Undo and Redo of one sync's step in the list, told to the saved sync state
// of the list's file. Rows that vanished from the list because Undo took
// back the step that had brought them are no deletions of the user's, nor
// are a row's old cells an edit: the state marks the step's cards undone
// (SyncEntry::undone), and the next sync brings them back from the server.
// Rows the step had taken out because their cards were gone from the
// server, put back by the undo, are no new contacts either: the state keeps
// an entry for each (SyncEntry::goneFromServer), and the next sync takes
// them out again rather than sending them. Redo gives the cards back the
// marks they had before the undo and drops those entries, so that steps
// undone and redone in turn leave marked exactly the cards of the steps that
// stand undone.
class UndoneSyncStep
{
public:
    // `removed`: the last sync's entry of each row the step took out, with
    // the row's cells as the step found them.
    UndoneSyncStep(QString listFile, std::vector<SyncStepCard> cards, std::vector<SyncEntry> removed = {});

    // False with `error` when the state could not be read or written.
    bool undo(QString *error);
    bool redo(QString *error);

private:
    using Mark = std::pair<bool, QByteArray>; // SyncEntry::undone, SyncEntry::cellsBeforeStep
    bool mark(bool undone, QString *error);
    // Each true when it changed the state.
    bool keepRemovedRows(SyncState &state);
    bool dropRemovedRows(SyncState &state);
    bool markCards(SyncState &state, bool undone);

    QString m_listFile;
    std::vector<SyncStepCard> m_cards;
    std::vector<SyncEntry> m_removed;
    std::vector<QString> m_restoredKeys; // hrefKey()s of the entries the undo added for m_removed
    std::vector<std::optional<Mark>> m_before; // per card, its mark before the undo (none: not in the state)
};
