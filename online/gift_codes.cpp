// Gift codes: "RedeemCode"/{code} documents ("Received" 0 or 1, "Amount" diamonds) that the
// operators create with golf-admin; the first player to redeem a code takes its diamonds.
#include "online/gift_codes.hpp"

#include <nlohmann/json.hpp>

#include "core/game_manager_god.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "online/db/path.hpp"
#include "online/firestore_manager.hpp"

namespace golf {

namespace Prefs = engine::PlayerPrefs;

std::string PendingRedeem::ToJson() const {
  return nlohmann::json{{"code", code}, {"diamondsBefore", diamondsBefore}}.dump();
}

std::optional<PendingRedeem> PendingRedeem::FromJson(std::string_view text) {
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("code") || !json["code"].is_string() ||
      !json.contains("diamondsBefore") || !json["diamondsBefore"].is_number_integer())
    return std::nullopt;
  return PendingRedeem{json["code"].get<std::string>(), json["diamondsBefore"].get<int32_t>()};
}

bool PendingRedeemNeedsCredit(const PendingRedeem& pending, int32_t savedDiamonds,
                              bool receivedByThisPlayer, int32_t amount) {
  if (!receivedByThisPlayer || amount <= 0) return false;
  // Anything else than the total before means the credit was saved (or the record moved on,
  // which the blocked menu rules out): never credit twice.
  return savedDiamonds == pending.diamondsBefore;
}

namespace {

// The code names one document: a text with a "/" (or any other text that is no valid id)
// names none, so it cannot reach another path.
std::optional<std::string> CodePath(const std::string& code) {
  if (code.empty() || code.find('/') != std::string::npos) return std::nullopt;
  auto path = db::Path::Document("RedeemCode/" + code);
  if (!path) return std::nullopt;
  return path.value().str();
}

struct CodeState {
  bool exists = false;
  bool received = false;
  std::string receivedBy;
  int32_t amount = 0;
};

CodeState ReadCode(const db::Snapshot& doc) {
  CodeState s;
  s.exists = doc.exists;
  if (!doc.exists) return s;
  // A document without a numeric "Received" or "Amount" grants nothing: it fails the read.
  s.received = doc.Integer("Received") != 0;
  s.amount = static_cast<int32_t>(doc.Integer("Amount"));
  if (doc.Has("ReceivedBy") && doc.Field("ReceivedBy").is(db::Value::Kind::kText))
    s.receivedBy = doc.Text("ReceivedBy");
  return s;
}

}  // namespace

engine::Task<RedeemOutcome> FirestoreManager::RedeemGiftCode(std::string code) {
  if (!Initialized()) co_return RedeemOutcome{};
  const std::optional<std::string> path = CodePath(code);
  if (!path) co_return RedeemOutcome{RedeemStatus::kUnknown, 0};
  co_await WaitDependencies();
  db::Client* client = db();
  if (client == nullptr) co_return RedeemOutcome{};
  const std::string player = Prefs::GetString(kUserIdKey, "-");
  const std::string docPath = *path;
  // The loser of a race reads "Received" = 1 when its transaction runs again.
  std::function<engine::Task<RedeemOutcome>(db::Transaction&)> redeem =
      [docPath, player](db::Transaction& tx) -> engine::Task<RedeemOutcome> {
    const CodeState code = ReadCode(co_await tx.Get(docPath));
    if (!code.exists) co_return RedeemOutcome{RedeemStatus::kUnknown, 0};
    if (code.received) co_return RedeemOutcome{RedeemStatus::kUsed, 0};
    if (code.amount <= 0) co_return RedeemOutcome{RedeemStatus::kUnknown, 0};
    tx.Update(docPath, {{"Received", 1},
                        {"ReceivedBy", player},
                        {"ReceivedAt", db::FieldValue::ServerTimestamp()}});
    co_return RedeemOutcome{RedeemStatus::kGranted, code.amount};
  };
  co_return co_await client->RunTransaction(redeem);
}

engine::Task<int32_t> FirestoreManager::RequestRedeemCode(std::string code) {
  const RedeemOutcome outcome = co_await RedeemGiftCode(std::move(code));
  co_return outcome.status == RedeemStatus::kGranted ? outcome.amount : 0;
}

engine::Task<bool> FirestoreManager::ReconcilePendingRedeem() {
  if (!Prefs::HasKey(kPendingRedeemKey)) co_return false;
  const auto pending = PendingRedeem::FromJson(Prefs::GetString(kPendingRedeemKey));
  if (!pending) {
    Prefs::DeleteKey(kPendingRedeemKey);
    co_return false;
  }
  const std::optional<std::string> path = CodePath(pending->code);
  db::Client* client = db();
  if (!path || client == nullptr) {
    if (!path) Prefs::DeleteKey(kPendingRedeemKey);
    co_return false;
  }
  co_await WaitDependencies();
  const CodeState code = ReadCode(co_await client->Get(*path));
  const std::string player = Prefs::GetString(kUserIdKey, "-");
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) co_return false;
  const bool credit = PendingRedeemNeedsCredit(
      *pending, gm->totalDiamonds(), code.received && code.receivedBy == player, code.amount);
  if (credit) {
    engine::Log::Message("Gift code {} was granted before the game closed; crediting {}",
                         pending->code, code.amount);
    gm->totalDiamonds() += code.amount;
    if (!gm->SavePlayerData()) co_return false;  // kept pending: tried again next start
  }
  Prefs::DeleteKey(kPendingRedeemKey);
  co_return credit;
}

}  // namespace golf
