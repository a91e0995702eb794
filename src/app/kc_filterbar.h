#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;

// The bar above the can list: the filter field and the count of the cans
// shown. It reports the text after a short pause in typing, so that keys
// typed in a burst cost one filter pass, not one each.
class FilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit FilterBar(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QString text() const;
    // Shows the text without reporting it.
    void setText(const QString &text);
    void setCount(const QString &count);
    // Puts the cursor into the field with its text selected.
    void focusField();

Q_SIGNALS:
    void textEdited(const QString &text);
    // Down was pressed in the field: the user goes on to the rows.
    void leftDownward();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field;
    QLabel *m_count;
    QTimer m_pause;
};
