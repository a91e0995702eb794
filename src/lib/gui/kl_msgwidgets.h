#pragma once

// Plain widgets the message dialog is built from.

#include <QFrame>
#include <QLabel>

// A word-wrapped plain-text label that shows "&" as the underline of the
// next character and "&&" as one "&", also when no control is linked to it
// (QLabel then shows the ampersands). text() keeps the ampersands. Text
// longer than the label's area is cut off at its edges.
class MnemonicLabel : public QLabel
{
public:
    explicit MnemonicLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// An etched line along the top or the bottom edge of its area.
class Bevel : public QFrame
{
public:
    Bevel(Qt::Edge edge, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Edge m_edge;
};
