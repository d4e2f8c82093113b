#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace golf {

// What asking for a gift code came to. A code is worth its diamonds to the first player only;
// the server records who received it.
enum class RedeemStatus {
  kGranted,  // this player received the code's diamonds now
  kUsed,     // the code was already received (by anyone)
  kUnknown,  // no such code, or a text that cannot name one
  kFailed,   // no answer: offline, not started, or the request failed
};

struct RedeemOutcome {
  RedeemStatus status = RedeemStatus::kFailed;
  int32_t amount = 0;  // the diamonds granted (kGranted only)
};

// A redemption asked for and not yet credited on this device, kept in the preference
// kPendingRedeemKey from before the server's commit until the diamonds are in the saved record.
// `diamondsBefore` is the saved total when it was asked: the menu is blocked meanwhile, so after
// a crash the record shows whether the credit landed (total = before + amount) or not (before).
struct PendingRedeem {
  std::string code;
  int32_t diamondsBefore = 0;

  std::string ToJson() const;
  // None for a text that is not a pending redemption (it is then dropped).
  static std::optional<PendingRedeem> FromJson(std::string_view text);
};

inline constexpr const char* kPendingRedeemKey = "PendingRedeemCode";

// How a pending redemption ends once the server's record of the code is known: whether this
// device must still credit the diamonds.
bool PendingRedeemNeedsCredit(const PendingRedeem& pending, int32_t savedDiamonds,
                              bool receivedByThisPlayer, int32_t amount);

}  // namespace golf
