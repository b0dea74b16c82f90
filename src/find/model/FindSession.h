#pragma once

#include "find/model/GridFind.h"

#include <QObject>
#include <QTimer>

// Runs a GridFind in slices on the user-interface thread: the first slice at
// once (a near match, or a small list, answers before begin() returns), the
// rest from the event loop, so input and painting go on during a long find.
// Each slice is short; the find as a whole stops at the first match or after
// one round through every cell.
class FindSession : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSliceMs = 30;

    explicit FindSession(const GridModel &grid, QObject *parent = nullptr);

    // Starts a find, ending the one that was running.
    void begin(const FindPattern &pattern, CellPos from, FindDirection direction, bool includeStart,
               const FindScope &scope = {});
    void cancel();
    bool isRunning() const { return m_find.state() == GridFind::State::Running; }

Q_SIGNALS:
    void found(int row, int col);
    void notFound();

private:
    void runSlice();

    GridFind m_find;
    QTimer m_slices;
};
