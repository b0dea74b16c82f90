#pragma once

#include <QWidget>

#include <functional>

// Runs `action` on the modal window once it is up, from inside its own event
// loop, so exec() can be answered as a user would. Waits by event-loop turns.
void whenModalShows(std::function<void(QWidget *)> action, int turnsLeft = 200);

// Shows `window` and makes it the active window, as the main window is when a
// handler runs; false when it did not become active.
bool showActive(QWidget &window);
