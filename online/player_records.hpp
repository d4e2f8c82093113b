#pragma once

#include "core/player_record_server.hpp"

namespace golf {

// The game manager's server half over the user records: loads wait for the database (or for
// its start-up to have failed, which counts as a failed load), creation and saves go through
// FirestoreManager. Stateless; one per thread.
PlayerRecordServer& OnlinePlayerRecords();

}  // namespace golf
