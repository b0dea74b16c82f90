#include "find/model/FindSession.h"

FindSession::FindSession(const GridModel &grid, QObject *parent) : QObject(parent), m_find(grid)
{
    m_slices.setInterval(0);
    m_slices.setSingleShot(true);
    connect(&m_slices, &QTimer::timeout, this, &FindSession::runSlice);
}

void FindSession::begin(const FindPattern &pattern, CellPos from, FindDirection direction, bool includeStart,
                        const FindScope &scope)
{
    m_slices.stop();
    m_find.start(pattern, from, direction, includeStart, scope);
    runSlice();
}

void FindSession::cancel()
{
    m_slices.stop();
    m_find.cancel();
}

void FindSession::runSlice()
{
    switch (m_find.resume(QDeadlineTimer(kSliceMs))) {
    case GridFind::State::Running:
        m_slices.start();
        break;
    case GridFind::State::Found:
        Q_EMIT found(m_find.found().row, m_find.found().col);
        break;
    case GridFind::State::NotFound:
        Q_EMIT notFound();
        break;
    case GridFind::State::Idle:
        break;
    }
}
