#pragma once

namespace engine {

/// Milliseconds since the process was started, as the system counts it: loading the
/// executable and its libraries included, to the system's clock tick (10 ms on Linux).
/// Negative when the system does not say.
double MillisecondsSinceProcessStart();

}  // namespace engine
