#pragma once

#include <QWidget>

#include <functional>
#include <memory>

// Runs `action` on the modal window once it is up, from inside its own event
// loop, so exec() can be answered as a user would. Waits by event-loop turns.
void whenModalShows(std::function<void(QWidget *)> action, int turnsLeft = 200);

// The same for a modal window of type T; a modal window of another type is
// closed unanswered and `action` does not run, so a wrong window fails the
// test instead of hanging it.
template<typename T>
void whenModalShows(std::function<void(T *)> action)
{
    whenModalShows([action](QWidget *modal) {
        if (T *window = qobject_cast<T *>(modal))
            action(window);
        else
            modal->close();
    });
}

// Shows `window` and makes it the active window, as the main window is when a
// handler runs; false when it did not become active.
bool showActive(QWidget &window);
// A plain window, shown and active, for boxes and dialogs to come up over;
// null when it did not become active.
std::unique_ptr<QWidget> showActiveWindow();
