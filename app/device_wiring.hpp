#pragma once

#include "engine/core/app.hpp"

namespace golf {

// Starts the device services with the desktop's backends and connects them to the places in
// play and the menus that report to analytics, show ads and ask for a review, and to the app's
// return from the background. Call before the first scene loads.
void InstallDeviceServices(engine::App& app);

// Uploads the analytics event files to the server named by --db http://... from a thread of
// its own, once the cloud is up (nothing with the embedded database).
void StartAnalyticsUpload(engine::App& app);

// Only the connections, for a game whose services were started with other backends (tests).
void ConnectDeviceServices(engine::App& app);

}  // namespace golf
