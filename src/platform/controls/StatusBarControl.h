#pragma once

#include "platform/controls/Placement.h"

#include <QFrame>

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
};
