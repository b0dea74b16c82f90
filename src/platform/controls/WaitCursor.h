#pragma once

class Runtime;

// The wait cursor while a command works, put back however the command ends.
// A guard inside work that shows the wait cursor already leaves it be. A
// command puts the pointer back early with restore() before it asks or tells
// the user something, and shows the wait cursor again with show().
class WaitCursor
{
public:
    explicit WaitCursor(Runtime &runtime);
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    void show();
    void restore();

private:
    Runtime &m_runtime;
    const int m_previous;
    bool m_shown = false;
};
