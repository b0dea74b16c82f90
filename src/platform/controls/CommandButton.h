#pragma once

#include "platform/controls/Placement.h"

#include <QPushButton>

// A push button placed in twips; one element of a control array, which knows
// its Index. Click() carries that index.
class CommandButton : public QPushButton, public Placement
{
    Q_OBJECT

public:
    CommandButton(QWidget *parent, TwipScale scale, int index);

    int Index() const { return m_index; }
    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    bool Visible() const { return !isHidden(); }

    // A new element of the same array: a copy of this one's size, caption and
    // font, hidden, with its own index.
    CommandButton *LoadCopy(int index) const;

Q_SIGNALS:
    void Click(int index);

private:
    int m_index;
};
