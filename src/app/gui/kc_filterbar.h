#pragma once

#include <QTimer>
#include <QWidget>

class QAction;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;

// The bar above the can list: the filter field and the count of the cans
// shown, and while the list is compared with an older edition, which file
// that is, "Nur neue" and buttons for the comparison's commands. It reports the text after a short pause in typing, so
// that keys typed in a burst cost one filter pass, not one each.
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

    QCheckBox *newOnlyBox() const { return m_newOnly; }
    // Shows the comparison's controls, naming the older file; a null name
    // hides them.
    void setComparedFile(const QString &name);
    // A button for the action in the comparison's row.
    void addComparisonButton(QAction *action);

Q_SIGNALS:
    void textEdited(const QString &text);
    // Down was pressed in the field: the user goes on to the rows.
    void leftDownward();
    void newOnlyToggled(bool onlyNew);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field;
    QLabel *m_count;
    QCheckBox *m_newOnly;
    QWidget *m_comparison;
    QLabel *m_compared;
    QHBoxLayout *m_comparisonButtons;
    QTimer m_pause;
};
