/*
 * Serves canned HTTP responses on a loopback port from one background thread, so downloads can be
 * tested without a network. The constructor binds and listens before it starts the thread, so a
 * client can connect as soon as the object exists. Run accepts connections and hands them one at a
 * time to Serve, which looks the path up in the route table shared with Route under a mutex. The
 * destructor stops the thread, then closes the sockets.
 */
#include "TestHttpServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace tessaro::test {

namespace {

// Run ends after this long even if stop_ is never set.
constexpr auto kLifetime = std::chrono::seconds(60);

sockaddr_in Loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

int BoundSocket(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Port 0 lets the system pick a free port; getsockname then reads back which one it was.
    sockaddr_in addr = Loopback(0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

void SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would
        // end the whole test process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;  // the client went away (it may abort an oversized download)
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

TestHttpServer::TestHttpServer() {
    listener_ = BoundSocket(port_);
    if (::listen(listener_, 16) != 0) throw std::runtime_error("listen failed");
    thread_ = std::thread([this] { Run(); });
}

TestHttpServer::~TestHttpServer() {
    stop_ = true;
    // The join comes before the closing because the thread uses both the listener and heldOpen_.
    if (thread_.joinable()) thread_.join();
    for (int fd : heldOpen_) ::close(fd);
    ::close(listener_);
}

int TestHttpServer::ClosedPort() {
    int port = 0;
    // Binding and closing at once yields a port number that nothing is listening on.
    int fd = BoundSocket(port);
    ::close(fd);
    return port;
}

void TestHttpServer::Route(const std::string& path, Response response) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(response);
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TestHttpServer::Run() {
    const auto deadline = std::chrono::steady_clock::now() + kLifetime;
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms timeout bounds how long an idle server takes to notice stop_.
        if (::poll(&p, 1, 20) <= 0) continue;
        int client = ::accept(listener_, nullptr, nullptr);
        if (client >= 0) Serve(client);
    }
}

void TestHttpServer::Serve(int client) {
    timeval timeout{2, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::string request;
    char buffer[4096];
    // Reads up to the blank line that ends the headers; a timeout, a hang-up or 64 KiB ends it
    // too.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
    }
    ++requests_;
    // "GET /path HTTP/1.1"
    size_t start = request.find(' ');
    size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    // For "GET /sea.png?x=1 HTTP/1.1" the spaces are at 3 and 16, giving "/sea.png?x=1", and the
    // next line cuts it to "/sea.png". A request without two spaces counts as "/".
    std::string path = end == std::string::npos ? "/" : request.substr(start + 1, end - start - 1);
    path = path.substr(0, path.find('?'));

    Response r;
    {
        // The response is copied out, so the lock is not held during the slow sending.
        std::lock_guard lock(mutex_);
        auto it = routes_.find(path);
        if (it != routes_.end())
            r = it->second;
        else
            r = Response{404, "Not Found", {}, "no such page", true, false};
    }
    // A silent route sends nothing and keeps the connection open until the destructor, so the
    // client is left waiting.
    if (r.silent) {
        heldOpen_.push_back(client);
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\n";
    for (const auto& [name, value] : r.headers) head += name + ": " + value + "\r\n";
    if (r.sendLength) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    SendAll(client, head);
    SendAll(client, r.body);
    ::shutdown(client, SHUT_WR);
    ::close(client);
}

}  // namespace tessaro::test
