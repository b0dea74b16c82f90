#pragma once

#include "find/model/FindPattern.h"
#include "find/model/FindScope.h"
#include "platform/grid/model/GridNavigation.h"

#include <QDeadlineTimer>

class GridModel;

enum class FindDirection { Next, Previous };

// One find through the grid's contact cells (the scrollable ones: the header
// row and the row numbers are not searched) within a scope (every cell, one
// column, the cells of some blocks), row by row and left to right (right to
// left and upwards for Previous), from a start cell, wrapping once around
// the scope. It works in slices: resume() looks at cells until one matches,
// all were looked at, or its deadline passes, so a long find can leave the
// window responsive between slices. The grid may change between slices; the
// find goes on over what it holds then.
class GridFind
{
public:
    enum class State { Idle, Running, Found, NotFound };

    explicit GridFind(const GridModel &grid) : m_grid(grid) {}

    // Starts looking for `pattern` at (row, col): that cell first when
    // `includeStart`, otherwise the one after it in `direction`. A start
    // outside the scope (a fixed row or column among them) goes on from the
    // scope's first cell after it in that direction.
    void start(const FindPattern &pattern, CellPos from, FindDirection direction, bool includeStart,
               const FindScope &scope = {});
    State resume(QDeadlineTimer deadline);
    void cancel() { m_state = State::Idle; }

    State state() const { return m_state; }
    // The matching cell once state() is Found.
    CellPos found() const { return m_found; }

private:
    const GridModel &m_grid;
    FindPattern m_pattern;
    FindScope m_scope;
    FindDirection m_direction = FindDirection::Next;
    State m_state = State::Idle;
    // Position among the cells of the scope's bounds in reading order, the
    // next one to look at.
    qint64 m_next = 0;
    qint64 m_left = 0; // cells still to look at
    CellPos m_found;
};
