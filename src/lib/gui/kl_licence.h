#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The program's licence, the GNU GPL version 3, as the program carries it
// within itself: the GPL asks an interactive program to show it. Modal,
// read-only, scrolled and searched with the keyboard as any text.
class TwLicence : public QDialog
{
    Q_OBJECT

public:
    explicit TwLicence(QWidget *owner);

    // The licence text shipped with the program.
    static QString text();

    QPlainTextEdit *edText = nullptr;
    QPushButton *btClose = nullptr;
};
