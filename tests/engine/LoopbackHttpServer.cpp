/*
 * Serves canned HTTP replies from one background thread, which takes connections one at a time.
 * The constructor binds, listens and opens a pipe before it starts the thread; the thread then
 * waits on both the listener and the pipe. Each request head is recorded under the mutex and
 * passed to the handler, whose reply is sent or whose connection is kept open. The destructor
 * wakes the thread through the pipe and joins it before it closes any descriptor.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace {

int bindLoopback(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, so servers in parallel tests do not collide;
  // getsockname reads the choice back.
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    throw std::runtime_error("bind");
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  return fd;
}

void writeAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that has
    // hung up into an error return instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = bindLoopback(&port_);
  ::listen(listener_, 16);
  if (::pipe(wakePipe_) != 0) throw std::runtime_error("pipe");
  // Started last, because serve uses the listener and the pipe at once.
  thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  const char stop = 'x';
  (void)!::write(wakePipe_[1], &stop, 1);
  // After the join no other thread touches held_, so it is read without the lock.
  thread_.join();
  for (int fd : held_) ::close(fd);
  ::close(listener_);
  ::close(wakePipe_[0]);
  ::close(wakePipe_[1]);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackHttpServer::heads() const {
  // Returns a copy, as the server thread may append while the caller reads.
  std::lock_guard<std::mutex> lock(mutex_);
  return heads_;
}

// Each extra header must bring its own "\r\n", since the text is inserted as it stands.
LoopbackHttpServer::Reply LoopbackHttpServer::reply(int status, const std::string& body,
                                                    const std::string& extraHeaders) {
  char line[64];
  std::snprintf(line, sizeof line, "HTTP/1.1 %d Status\r\n", status);
  return {std::string(line) + "Content-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders +
              "Connection: close\r\n\r\n" + body,
          false};
}

int LoopbackHttpServer::closedPort() {
  int port = 0;
  ::close(bindLoopback(&port));  // bound but never listening: connections are refused
  return port;
}

void LoopbackHttpServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // Looked at before the listener, so a stop wins over a waiting connection.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0) answer(connection);
  }
}

void LoopbackHttpServer::answer(int connection) {
  // Read the request head (the clients under test send no body).
  std::string head;
  char buffer[1024];
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd fd{connection, POLLIN, 0};
    // A client silent for 5 seconds ends the read, and the handler gets whatever has arrived.
    if (::poll(&fd, 1, 5000) <= 0) break;
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, static_cast<size_t>(n));
  }
  // The path lies between the first two spaces: "GET /a HTTP/1.1" gives "/a". With fewer than two
  // spaces it is empty.
  const size_t pathStart = head.find(' ');
  const size_t pathEnd = pathStart == std::string::npos ? pathStart : head.find(' ', pathStart + 1);
  const std::string path =
      pathEnd == std::string::npos ? std::string() : head.substr(pathStart + 1, pathEnd - pathStart - 1);
  {
    // Recorded before the reply goes out, so a client that has its answer finds its head in
    // heads(). The lock is dropped before the handler runs, so a handler may call heads() itself.
    std::lock_guard<std::mutex> lock(mutex_);
    heads_.push_back(head);
  }
  const Reply reply = handler_(path, head);
  if (reply.hold) {
    held_.push_back(connection);
    return;
  }
  writeAll(connection, reply.raw);
  ::shutdown(connection, SHUT_WR);
  ::close(connection);
}
