// The baseline of the start-up benchmark: the least a Qt Widgets program does to put a window on screen,
// built with the same compiler, flags and Qt as the runner. Same size and place as the reader's window.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(1440, 940);
    window.move(10, 10);
    window.show();
    return application.exec();
}
