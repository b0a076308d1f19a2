#pragma once
// A loopback HTTP server of the tests standing in for the update host: it
// answers each path with a status and a body, or stalls.
#include <QTcpServer>
#include <QTcpSocket>
#include <map>

namespace {

struct Answer {
  int status = 200;
  QByteArray body;
  bool stall = false;  // accept, read the request, never answer
};

class UpdateHost : public QObject {
 public:
  std::map<QByteArray, Answer> answers;
  QList<QByteArray> requested;

  UpdateHost() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
      }
    });
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

 private:
  void serve(QTcpSocket* s) {
    buffer_[s] += s->readAll();
    if (!buffer_[s].contains("\r\n\r\n")) return;
    const QByteArray path = buffer_[s].split(' ').value(1);
    requested << path;
    auto it = answers.find(path);
    const Answer a = it == answers.end() ? Answer{404, "not found"} : it->second;
    if (a.stall) return;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) +
                       " X\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                       "\r\nConnection: close\r\n\r\n" + a.body;
    s->write(reply);
    s->disconnectFromHost();
  }
  QTcpServer server_;
  std::map<QTcpSocket*, QByteArray> buffer_;
};

}  // namespace
