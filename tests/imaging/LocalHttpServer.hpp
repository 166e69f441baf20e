/*
 * Accepts connections one at a time: Serve polls the listening socket, Answer reads one request
 * and writes one reply, and the connection is then closed. The constructor finishes all setup
 * before it starts the thread, so the port is final once it returns, and a port of 0 means that
 * setup failed and no thread runs. While the thread runs, only the stop flag changes; the reply
 * table is just read, which is why it needs no lock.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 for the download tests: it answers GET requests from a table of
// paths on a thread of its own and stops when destroyed (it never waits longer than a moment).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace tessaro::test {

class LocalHttpServer {
  public:
    struct Reply {
        int status = 200;
        std::string body;
    };

    explicit LocalHttpServer(std::map<std::string, Reply> replies) : replies_(std::move(replies)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;  // any free port
        socklen_t length = sizeof(address);
        // The order matters: bind picks the free port, listen opens the queue, and getsockname
        // then reads back which port it was. On failure the destructor still closes a socket that
        // was opened.
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        // Started last, so Serve sees finished members. Clients that connect before it runs wait
        // in the listen queue.
        thread_ = std::thread([this] { Serve(); });
    }
    // Joins before closing, since Serve uses the listener until it returns. An idle Serve sees the
    // flag within its 50 ms poll; a silent client can hold it for 2000 ms per read.
    ~LocalHttpServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    // The thread holds `this` and the object owns a socket, so a copy would close the same
    // descriptor twice.
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string Address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    void Serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            Answer(client);
            ::close(client);
        }
    }
    void Answer(int client) {
        std::string request;
        char buffer[2048];
        // Read up to the end of the headers, a moment at most.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // In "GET /pics/remote.png HTTP/1.1" the path starts at 4 and ends before the space at 20.
        const std::size_t start = request.find(' ') + 1, end = request.find(' ', start);
        const std::string path = request.substr(start, end - start);
        auto it = replies_.find(path);
        Reply reply = it != replies_.end() ? it->second : Reply{404, "missing"};
        const std::string reason = reply.status == 200 ? "OK" : reply.status == 404 ? "Not Found" : "Error";
        std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason +
                               "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                               "\r\nConnection: close\r\n\r\n" + reply.body;
        std::size_t sent = 0;
        while (sent < response.size()) {
            // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
            // that has hung up into an error return instead of a SIGPIPE that would end the test
            // process.
            ssize_t n = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    std::map<std::string, Reply> replies_;
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it on one thread while Serve reads it on another.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace tessaro::test
