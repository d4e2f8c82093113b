/*
 * Keeps one server pointer per thread, null until set; it is not owned, so the installer manages
 * its lifetime.
 */
#include "core/player_record_server.hpp"

namespace golf {
namespace {

PlayerRecordServer*& Current() {
  thread_local PlayerRecordServer* server = nullptr;
  return server;
}

}  // namespace

PlayerRecordServer* CurrentPlayerRecordServer() { return Current(); }
void SetPlayerRecordServer(PlayerRecordServer* server) { Current() = server; }

}  // namespace golf
