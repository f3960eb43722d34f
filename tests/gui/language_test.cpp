// One language: Qt's own buttons, the browser's requests and its error pages
// are Chinese, as the program sets them up at start (gui_main does the same).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEngineView>

#include "test_page.h"

namespace {

// Answers every request with a small page and keeps the request's headers.
class HeaderRecorder {
public:
    // Port 0 lets the system pick any free port, and url() reads the chosen number back, so the
    // address is only meaningful after this constructor has run. The inner loop takes every
    // waiting connection, since one signal may stand for several.
    HeaderRecorder() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in pieces, so the bytes are gathered and nothing is
                    // answered until the blank line that ends the headers is there.
                    request_ += socket->readAll();
                    if (!request_.contains("\r\n\r\n")) return;
                    // The declared length must match the body: "<p>page</p>" is 11 bytes and the
                    // line end adds 2, giving 13.
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                        "Connection: close\r\nContent-Length: 13\r\n\r\n<p>page</p>\r\n");
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/").arg(server_.serverPort())); }
    // The value of a header of the first request, empty when none came.
    QString header(const QByteArray& name) const {
        // Names are compared without regard to case. Splitting at "\n" leaves a "\r" on each line,
        // which trimmed() removes: for "Accept-Language: zh-CN\r" the name has 15 characters,
        // mid(16) gives " zh-CN\r" and the result is "zh-CN".
        for (const QByteArray& line : request_.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ":"))
                return QString::fromLatin1(line.mid(name.size() + 1).trimmed());
        return {};
    }

private:
    QTcpServer server_;
    QByteArray request_;
};

TEST(Language, MessageBoxButtonsAreChinese) {
    QString okText;
    // exec() below blocks, so the button has to be read and clicked from a timer that fires inside
    // the box's own event loop.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            okText = box->button(QMessageBox::Ok)->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    QMessageBox box(QMessageBox::NoIcon, "网游辅助", "没有藏宝图了", QMessageBox::Ok);
    // Fallback that ends the box if the click above never happened; the test then fails on the
    // empty text instead of hanging. With the box as context, the timer dies with it.
    QTimer::singleShot(200, &box, [&] { box.done(0); });
    box.exec();
    EXPECT_EQ(okText, "确定");
}

TEST(Language, BrowserAsksForChinesePages) {
    HeaderRecorder server;
    QWebEngineView view;
    view.resize(400, 300);
    view.show();
    view.setUrl(server.url());
    ASSERT_TRUE(waitUntil([&] { return !server.header("Accept-Language").isEmpty(); }, 30000));
    EXPECT_TRUE(server.header("Accept-Language").startsWith("zh-CN"))
        << server.header("Accept-Language").toStdString();
}

TEST(Language, BrowserErrorPagesAreChinese) {
    QWebEngineView view;
    view.resize(800, 600);
    view.show();
    // Port 1 on the loopback refuses every connection.
    view.setUrl(QUrl("http://127.0.0.1:1/"));
    QString text;
    const bool shown = waitUntil(
        [&] {
            text = runJs(&view, "document.body ? document.body.innerText : ''").toString();
            return text.contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]"));
        },
        30000);
    EXPECT_TRUE(shown) << text.toStdString();
    // Some Chinese text alone could sit beside an English heading, so the English wording is ruled
    // out separately.
    EXPECT_FALSE(text.contains("This site can")) << text.toStdString();
}
}  // namespace
