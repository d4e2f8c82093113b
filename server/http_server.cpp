/*
 * Serves keep-alive HTTP connections over poll, with httplib parsing and routing each request.
 * process_and_close_socket wraps the socket in a Connection and loops: wait for a request, let
 * process_request read and answer it through the stream, then flush the gathered response. Input
 * and output are both buffered in the Connection, so bytes read beyond one request serve the next.
 * An eventfd shared by all connections ends the waiting ones when Interrupt() is called.
 */
#include "server/http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace golf::server {
namespace {

// The numeric address and port of a socket's end (getpeername or getsockname).
template <class Name>
void Address(int sock, Name name, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  // Cleared first, so a failed lookup or another address family leaves an empty address and port
  // 0.
  ip.clear();
  port = 0;
  if (name(sock, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    port = ntohs(a->sin6_port);
  }
  ip = text;
}

// One client connection: reads through a buffer, and holds what a response writes until the
// response is done (or the request is read further, as after "100 Continue"), then sends it
// in one write.
class Connection final : public httplib::Stream {
 public:
  Connection(int sock, int readTimeoutMs, int writeTimeoutMs)
      : sock_(sock), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs) {
    // Responses are already gathered into large writes, so Nagle's algorithm could only hold back
    // their last segment.
    const int one = 1;
    ::setsockopt(sock_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Address(sock_, ::getpeername, remoteIp_, remotePort_);
    Address(sock_, ::getsockname, localIp_, localPort_);
  }

  // Buffered bytes are checked first because poll sees only what is still in the kernel.
  bool is_readable() const override { return begin_ < end_ || Wait(POLLIN, readTimeoutMs_); }
  bool is_writable() const override { return true; }

  ssize_t read(char* ptr, size_t size) override {
    if (begin_ == end_) {
      // The client may be waiting for what was written so far before it sends more.
      if (!Flush() || !Wait(POLLIN, readTimeoutMs_)) return -1;
      const ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, 0);
      // 0 means the client closed its side and a negative value is an error. Both leave the buffer
      // empty.
      if (n <= 0) return n;
      begin_ = 0;
      end_ = static_cast<size_t>(n);
    }
    // Hands out at most what is buffered. With 100 bytes held and `size` 30 it returns 30, and the
    // other 70 wait for the next call.
    const size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    // Reports success once the bytes are queued, so a send error surfaces at a later flush. Two
    // writes of 40000 bytes reach 80000, pass the 65536 limit and are sent together.
    out_.append(ptr, size);
    if (out_.size() >= kFlushBytes && !Flush()) return -1;
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = remoteIp_;
    port = remotePort_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = localIp_;
    port = localPort_;
  }
  socket_t socket() const override { return sock_; }

  // Sends what the response wrote; false when the client is gone or stopped reading.
  bool Flush() {
    size_t sent = 0;
    while (sent < out_.size()) {
      // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. The kernel may
      // take only part, hence the loop over `sent`.
      const ssize_t n = ::send(sock_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                 Wait(POLLOUT, writeTimeoutMs_)) {
        continue;
      } else {
        // Drops the rest, so that a later flush cannot send the tail of a broken response.
        out_.clear();
        return false;
      }
    }
    out_.clear();
    return true;
  }

  // Waits for the next request; false when the connection idled out, closed or the server
  // stops (`stopFd` readable).
  bool AwaitRequest(int timeoutMs, int stopFd) const {
    // A pipelined request may already sit in the buffer, where poll would not see it.
    if (begin_ < end_) return true;
    pollfd fds[2] = {{sock_, POLLIN, 0}, {stopFd, POLLIN, 0}};
    int n;
    do {
      n = ::poll(fds, 2, timeoutMs);
    } while (n < 0 && errno == EINTR);
    // A stop wins even when a request has arrived too. A timeout gives n == 0 and also ends the
    // connection.
    return n > 0 && fds[1].revents == 0 && fds[0].revents != 0;
  }

 private:
  static constexpr size_t kFlushBytes = 1 << 16;

  bool Wait(short events, int timeoutMs) const {
    pollfd p{sock_, events, 0};
    int n;
    do {
      n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    // A hang-up or error counts as ready, so that the recv or send that follows reports it.
    return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
  }

  int sock_;
  int readTimeoutMs_;
  int writeTimeoutMs_;
  char buffer_[16384];
  size_t begin_ = 0, end_ = 0;
  std::string out_;
  std::string remoteIp_, localIp_;
  int remotePort_ = 0, localPort_ = 0;
};

int Millis(time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); }

}  // namespace

// Should eventfd fail, the descriptor is negative and poll skips it: connections still work but
// wait out their idle time on a stop.
HttpServer::HttpServer() : stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

HttpServer::~HttpServer() {
  if (stopFd_ >= 0) ::close(stopFd_);
}

void HttpServer::Interrupt() {
  // Nothing reads the counter back, so the descriptor stays readable and wakes every waiting
  // connection, not just one.
  const uint64_t one = 1;
  (void)!::write(stopFd_, &one, sizeof one);
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  bool ok = true;
  {
    Connection c(sock, Millis(read_timeout_sec_, read_timeout_usec_),
                 Millis(write_timeout_sec_, write_timeout_usec_));
    const int idleMs = static_cast<int>(keep_alive_timeout_sec_ * 1000);
    // Counts down the requests allowed on this connection. At `left` == 1 httplib is told to close
    // after the answer.
    for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
      if (!c.AwaitRequest(idleMs, stopFd_)) break;
      bool closed = false;
      ok = process_request(c, left == 1, closed, nullptr);
      // write() only queues small responses and the destructor sends nothing, so without this
      // flush the client would get no answer.
      if (!c.Flush()) ok = false;
      if (!ok || closed) break;
    }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace golf::server
