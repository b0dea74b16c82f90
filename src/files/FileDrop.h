#pragma once

#include <QObject>

#include <functional>

class QWidget;
class Runtime;

// A CSV or TAB file dropped on the window opens. Only a drag that carries
// exactly one local file is taken, and only as a copy (or a link), never as
// a move after which the program it came from could delete it. The drop is
// answered at once; the file opens after it, so the questions and messages
// of the open do not hold up the program the file came from.
class FileDrop : public QObject
{
    Q_OBJECT

public:
    // `open` opens a file as Open does with that name preset.
    FileDrop(QWidget &window, Runtime &runtime, std::function<void(const QString &path)> open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    Runtime &m_runtime;
    std::function<void(const QString &path)> m_open;
};
