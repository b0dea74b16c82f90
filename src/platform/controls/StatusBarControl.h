#pragma once

#include "platform/controls/Placement.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;

// A status bar showing one line of simple text. The form docks it along the
// bottom edge of its client area at full width.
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
    QHBoxLayout *m_layout;
};
