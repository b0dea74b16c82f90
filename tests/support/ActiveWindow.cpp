#include "ActiveWindow.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

void whenModalShows(std::function<void(QWidget *)> action, int turnsLeft)
{
    QTimer::singleShot(0, [action, turnsLeft] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible())
            action(modal);
        else if (turnsLeft > 0)
            whenModalShows(action, turnsLeft - 1);
    });
}

bool showActive(QWidget &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

std::unique_ptr<QWidget> showActiveWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(200, 200);
    return showActive(*window) ? std::move(window) : nullptr;
}
