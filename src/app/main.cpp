/*
 * Starts the application and shows the main window with the arguments after the program name. It
 * then runs the event loop until that ends.
 */
#include "kc_application.h"
#include "kc_main.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication();
    TwKelvraCanMain window(QApplication::arguments().mid(1));
    window.show();
    return QApplication::exec();
}
