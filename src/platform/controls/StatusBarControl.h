#pragma once

#include "platform/controls/Placement.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QProgressBar;

// A status bar showing one line of simple text, and at its right end, while a
// long command runs, a progress bar. The form docks it along the bottom edge
// of its client area at full width.
class StatusBarControl : public QFrame, public Placement
{
    Q_OBJECT

public:
    StatusBarControl(QWidget *parent, TwipScale scale);

    QString SimpleText() const;
    void setSimpleText(const QString &text);
    // Pixels at the top of the bar that controls in front of it may cover:
    // the text sits below them. The permanent widgets keep the whole height.
    void setTextTopInset(int pixels);
    // Puts `widget` at the right end of the bar, beside the text, for as long
    // as it is shown (the find bar).
    void addPermanentWidget(QWidget *widget);
    // Puts `widget` right after the progress bar (a command's 取消), for as
    // long as it is shown.
    void addBesideProgress(QWidget *widget);

    // Shows the progress bar at `percent` (0..100) and paints it at once: the
    // command that reports keeps the event loop waiting.
    void showProgress(int percent);
    void hideProgress();
    bool isProgressShown() const;
    int progressPercent() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
    QProgressBar *m_progress;
    QHBoxLayout *m_layout;
};
