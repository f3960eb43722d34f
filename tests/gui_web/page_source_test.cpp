// "查看源文件" with a page that answers and with one that cannot be read: the
// message tells which, and a failed read leaves the clipboard as it was.
// Needs an X display (Xvfb) for the clipboard.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <string>

#include "web/qt/clipboard.h"
#include "web/qt/page_commands.h"

namespace {

// Answers every request with the same HTML page. The fetch keeps the event
// loop running while it waits, so a server in this process is served.
class OnePageServer {
public:
    explicit OnePageServer(std::string body) : body_(std::move(body)) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n")) return;
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                        "Connection: close\r\nContent-Length: " +
                        QByteArray::number(qsizetype(body_.size())) + "\r\n\r\n" +
                        QByteArray::fromStdString(body_));
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/page.html";
    }

private:
    std::string body_;
    QTcpServer server_;
};

TEST(PageSource, TheMessageSaysWhetherThePageCouldBeRead) {
    OnePageServer server("<html>游戏页面</html>");
    // Port 1 on the loopback refuses every connection.
    const std::string unreachable = "http://127.0.0.1:1/go/";
    struct Case {
        const char* name;
        std::string url;
        std::string message;
        std::string clipboard;
    };
    const Case cases[] = {
        {"page answers", server.url(), kPageSourceCopied, "<html>游戏页面</html>"},
        {"no answer", unreachable, kPageSourceUnreadable, "之前复制的文字"},
        {"no address", "", kPageSourceUnreadable, "之前复制的文字"},
    };
    剪辑板类 clipboard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clipboard.setText("之前复制的文字"));
        std::vector<std::string> messages;
        copyPageSource(c.url, {}, clipboard, [&](const std::string& m) { messages.push_back(m); });
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_EQ(clipboard.getText(), c.clipboard);
    }
}
}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
