#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// While it lives, the user's input reaches only one widget (the button that
// cancels a long piece of work), the Escape key of that widget's window, and
// the dialogs opened meanwhile, such as the question whether to cancel. The
// windows go on repainting; every other click, key, shortcut and the
// windows' close boxes wait for the work to end.
class InputGate : public QObject
{
public:
    explicit InputGate(QWidget *open);
    ~InputGate() override;
    InputGate(const InputGate &) = delete;
    InputGate &operator=(const InputGate &) = delete;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    bool reaches(const QWidget *receiver, const QEvent *event) const;

    QPointer<QWidget> m_open;
};
