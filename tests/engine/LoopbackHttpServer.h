#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP server on 127.0.0.1 for transport tests. Each request's head is
// handed to the test's handler, which returns the raw bytes to send back (or
// asks to hold the connection open without a word).
class LoopbackHttpServer {
 public:
  struct Reply {
    std::string raw;    // written as is, then the connection is closed
    bool hold = false;  // never answer; the connection stays open until the server stops
  };
  using Handler = std::function<Reply(const std::string& path, const std::string& head)>;

  explicit LoopbackHttpServer(Handler handler);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const;
  std::vector<std::string> heads() const;

  // A well-formed reply with a Content-Length.
  static Reply reply(int status, const std::string& body, const std::string& extraHeaders = "");
  // A loopback port with nothing listening on it.
  static int closedPort();

 private:
  void serve();
  void answer(int connection);

  Handler handler_;
  int listener_ = -1;
  int wakePipe_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
  std::vector<int> held_;
};
