#pragma once
// A tiny HTTP/1.1 server for the web client's tests: bound to 127.0.0.1 on a free port, one
// thread, one connection at a time, answering fixed routes. It lives at most a minute and stops
// with the object.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tessaro::test {

class TestHttpServer {
  public:
    struct Response {
        int status = 200;
        std::string reason = "OK";
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        bool sendLength = true;  // Content-Length; without it the body ends when the connection closes
        bool silent = false;     // accept the request and never answer
    };

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    void Route(const std::string& path, Response response);
    std::string Url(const std::string& path) const;
    int port() const { return port_; }
    int requestCount() const { return requests_.load(); }

    // A port on 127.0.0.1 on which nothing listens (bound, then closed).
    static int ClosedPort();

  private:
    void Run();
    void Serve(int client);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::map<std::string, Response> routes_;
    std::vector<int> heldOpen_;
    std::thread thread_;
};

}  // namespace tessaro::test
