#pragma once

class QWidget;

// Twips in one pixel, horizontally and vertically.
struct TwipScale
{
    double x = 15.0;
    double y = 15.0;

    int toPixelsX(double twips) const;
    int toPixelsY(double twips) const;
    double toTwipsX(int pixels) const { return pixels * x; }
    double toTwipsY(int pixels) const { return pixels * y; }
};

// Left, Top, Width and Height of a control in twips of its container, kept
// exactly as set (a Top of 5977.5 reads back as 5977.5) and turned into
// pixels only where the widget is placed. A negative size places as 0.
class Placement
{
public:
    Placement(QWidget *widget, TwipScale scale);
    virtual ~Placement() = default;

    double Left() const { return m_left; }
    double Top() const { return m_top; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    void Move(double left, double top, double width, double height);

    TwipScale twipScale() const { return m_scale; }

protected:
    // Called after the pixel geometry changed.
    virtual void placementChanged() {}

private:
    void apply();

    QWidget *m_widget;
    TwipScale m_scale;
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
};
