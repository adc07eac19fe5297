#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("ZT");
    QMainWindow w;
    w.setWindowTitle("ZT");
    w.show();
    return app.exec();
}
