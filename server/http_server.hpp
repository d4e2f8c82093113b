#pragma once

#include <httplib.h>

namespace golf::server {

// httplib's server with a connection loop of our own. httplib's loop waits for the next request
// in 10 ms polls with 1 ms sleeps between them, asks the kernel for both addresses on every
// request and sends a response's headers and body in two writes, which wakes the client twice.
// This one waits for the next request in one poll, learns the addresses once per connection and
// sends each response in one write. Routing, parsing and limits stay httplib's.
class HttpServer final : public httplib::Server {
 public:
  HttpServer();
  ~HttpServer() override;

  // Ends the connections that wait for their next request at once, so that stop() need not
  // wait for them; call it just before stop().
  void Interrupt();

 private:
  bool process_and_close_socket(socket_t sock) override;

  int stopFd_ = -1;
};

}  // namespace golf::server
