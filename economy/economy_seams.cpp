#include "economy/economy_seams.hpp"

namespace golf {

namespace {
thread_local EconomySeams tEconomySeams;
}

EconomySeams& EconomyHooks() { return tEconomySeams; }

}  // namespace golf
