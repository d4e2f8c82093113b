/*
 * Starts the server from the command line: it parses the options, opens the store, binds the port
 * and runs until a signal stops it. Errors before that are printed and give exit code 1.
 */
#include <csignal>
#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>

#include "server/server.hpp"

namespace {
// A signal handler takes no context, so the server is reached through this pointer.
golf::server::Server* running = nullptr;
void OnSignal(int) {
  if (running != nullptr) running->Stop();
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"golf-server: Orbit Golf's online database over HTTP"};
  golf::server::ServerOptions options;
  std::string keys;
  cli.add_option("--store", options.store, "sqlite:FILE or postgresql://...")->required();
  cli.add_option("--port", options.port, "Port to listen on (0: any free port)")
      ->check(CLI::Range(0, 65535));
  cli.add_option("--listen", options.listen, "Address to listen on")->capture_default_str();
  cli.add_option("--keys", keys,
                 "Folder of the signing and operator keys (default "
                 "$XDG_CONFIG_HOME/orbit-golf-server)");
  cli.add_option("--threads", options.threads, "Request threads")->check(CLI::Range(4, 1024));
  // On a bad option or --help this macro returns from main itself.
  CLI11_PARSE(cli, argc, argv);
  options.keyDir = keys;

  auto server = golf::server::Server::Open(options);
  if (!server) {
    std::cerr << "golf-server: " << server.error().message << "\n";
    return 1;
  }
  auto port = server.value()->Bind();
  if (!port) {
    std::cerr << "golf-server: " << port.error().message << "\n";
    return 1;
  }
  // Set before the handlers are installed, so a signal finds the server.
  running = server.value().get();
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Writing to a closed connection then returns an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::cout << "golf-server: listening on http://" << options.listen << ":" << port.value()
            << std::endl;
  const bool ok = server.value()->Run();
  // Cleared before `server` is destroyed, so a late signal does nothing.
  running = nullptr;
  return ok ? 0 : 1;
}
