#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QWidget;

// F6 and Shift+F6, the desktop's keys for moving between the panes of a
// window: each press puts the focus into the next (previous) pane that can
// take it, at the widget of that pane that last had the focus. In a pane
// that is a row of buttons Left and Right move along the row, so it is worked
// with arrows and Space; Tab and the other keys keep their meaning in every
// pane.
class PaneCycle : public QObject
{
public:
    explicit PaneCycle(QWidget *window);

    // Adds a pane after the others: `widgets` gives its widgets whenever the
    // pane is asked for (so it may name widgets made later); a hidden or
    // disabled one is passed over. In a row (a row of buttons) Left and Right
    // walk the widgets in that order; elsewhere they keep their meaning.
    enum class Arrows { Keep, WalkTheRow };
    void addPane(std::function<QList<QWidget *>()> widgets, Arrows arrows = Arrows::Keep);
    void focusNextPane() { step(+1); }
    void focusPreviousPane() { step(-1); }
    QAction *nextPaneAction() const { return m_next; }
    QAction *previousPaneAction() const { return m_previous; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pane
    {
        std::function<QList<QWidget *>()> widgets;
        Arrows arrows = Arrows::Keep;
        QPointer<QWidget> last; // where the focus was when it left the pane
    };
    int paneOf(const QWidget *widget) const;
    QWidget *entryOf(const Pane &pane) const;
    void step(int direction);

    QWidget *m_window;
    QList<Pane> m_panes;
    QAction *m_next;
    QAction *m_previous;
};
