// zt7bare: a bare Qt Widgets program, an empty main window of the program's size with a title,
// shown until it is ended. zt7bench startup_ratio measures the program's start against this
// one's; it is built with the program's flags.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare Qt Widgets window"));
    window.resize(1200, 860);
    window.show();
    return app.exec();
}
