#pragma once

#include <QTimer>
#include <QWidget>

class QAction;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

// The bar above the can list: the filter field, beside it a button for each
// exact condition (a click in the statistics makes them; the button removes
// its condition), the count of the cans shown, and while the list is
// compared with an older edition, which file that is, "Nur neue" and buttons
// for the comparison's commands. It reports the text after a short pause in
// typing, so that keys typed in a burst cost one filter pass, not one each.
class FilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit FilterBar(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QString text() const;
    // How to write a filter text, for the field's tooltip.
    static QString filterHelp();
    // Shows the text without reporting it.
    void setText(const QString &text);
    void setCount(const QString &count);
    // A line under the field on how the text was read ("„lnad“ ist keine
    // Spalte – als Text gesucht"); hidden while empty.
    void setNotice(const QString &notice);
    QLabel *notice() const { return m_notice; }
    // The conditions' texts ("Aufbewahrung: Büro 1"), one button each.
    void setConditions(const QStringList &conditions);
    QList<QToolButton *> conditionButtons() const { return m_conditionButtons; }
    // Puts the cursor into the field with its text selected.
    void focusField();
    // Reports the typed text now if it waits for the pause in typing, as if
    // the pause had run out; else does nothing.
    void endPause();

    QCheckBox *newOnlyBox() const { return m_newOnly; }
    // Shows the comparison's controls, naming the older file; a null name
    // hides them.
    void setComparedFile(const QString &name);
    // What the comparison found: "280 neu · 95 nicht mehr da · davon 80
    // geändert".
    void setComparisonCounts(const QString &counts);
    // A button for the action in the comparison's row.
    void addComparisonButton(QAction *action);

Q_SIGNALS:
    void textEdited(const QString &text);
    // Down was pressed in the field: the user goes on to the rows.
    void leftDownward();
    void newOnlyToggled(bool onlyNew);
    // The button of the condition with this number was pressed.
    void conditionRemoved(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field;
    QScrollArea *m_conditionArea;
    QHBoxLayout *m_conditions;
    QList<QToolButton *> m_conditionButtons;
    QLabel *m_count;
    QLabel *m_notice;
    QCheckBox *m_newOnly;
    QWidget *m_comparison;
    QLabel *m_compared;
    QLabel *m_comparisonCounts;
    QHBoxLayout *m_comparisonButtons;
    QTimer m_pause;
};
