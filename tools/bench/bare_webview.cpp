// The yardstick of kordane_bench: a process that shows one web view, loads
// the URL it is given and prints "loaded" when a load has finished. With a
// port it connects to 127.0.0.1 there and, for every line it reads, reloads
// (the line "reload") or loads the URL the line holds.

#include <QApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebView>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bare_webview URL [PORT]\n");
        return 2;
    }
    QWebView view;
    // Queued, as the simulator reports its loads.
    QObject::connect(&view, &QWebView::loadFinished, &view, [](bool) {
        std::printf("loaded\n");
        std::fflush(stdout);
    }, Qt::QueuedConnection);

    QTcpSocket channel;
    if (arguments.size() > 2) {
        QObject::connect(&channel, &QTcpSocket::readyRead, &view, [&channel, &view] {
            while (channel.canReadLine()) {
                const QByteArray line = channel.readLine().trimmed();
                if (line == "reload")
                    view.reload();
                else
                    view.load(QUrl::fromEncoded(line));
            }
        });
        channel.connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(arguments.at(2).toUShort()));
    }
    view.resize(240, 320);
    view.show();
    view.load(QUrl::fromUserInput(arguments.at(1)));
    return QApplication::exec();
}
