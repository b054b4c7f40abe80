#pragma once
// A filled shape that shows a state by its colour (alarm lamps, the acquisition lamp).

#include <QColor>
#include <QWidget>

namespace zt7 {

namespace lamp_colour {
inline const QColor grey{192, 192, 192};
inline const QColor green{0, 255, 0};
inline const QColor red{255, 0, 0};
} // namespace lamp_colour

class Lamp : public QWidget
{
    Q_OBJECT
public:
    explicit Lamp(QWidget *parent = nullptr);
    void setColour(const QColor &c);
    QColor colour() const { return colour_; }
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor colour_ = lamp_colour::grey;
};

} // namespace zt7
