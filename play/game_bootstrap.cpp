#include "play/game_bootstrap.hpp"

#include <string>

#include "core/content_loader.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"

namespace golf {

class GameManagerOwner::Prefs final : public Preferences {
 public:
  explicit Prefs(engine::Prefs& prefs) : prefs_(prefs) {}
  int32_t GetInt(std::string_view key, int32_t fallback) const override {
    return prefs_.GetInt(std::string(key), fallback);
  }
  void SetInt(std::string_view key, int32_t value) override {
    prefs_.SetInt(std::string(key), value);
  }
  float GetFloat(std::string_view key, float fallback) const override {
    return prefs_.GetFloat(std::string(key), fallback);
  }
  void SetFloat(std::string_view key, float value) override {
    prefs_.SetFloat(std::string(key), value);
  }
  std::string GetString(std::string_view key, std::string_view fallback) const override {
    return prefs_.GetString(std::string(key), std::string(fallback));
  }
  void SetString(std::string_view key, std::string_view value) override {
    prefs_.SetString(std::string(key), std::string(value));
  }
  bool HasKey(std::string_view key) const override { return prefs_.HasKey(std::string(key)); }
  void DeleteKey(std::string_view key) override { prefs_.DeleteKey(std::string(key)); }

 private:
  engine::Prefs& prefs_;
};

class GameManagerOwner::Log final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override {
    switch (level) {
      case LogLevel::kMessage: engine::Log::Message(text); break;
      case LogLevel::kWarning: engine::Log::Warning(text); break;
      case LogLevel::kError: engine::Log::Error(text); break;
    }
  }
};

GameManagerOwner::GameManagerOwner(std::filesystem::path assetsDir)
    : assetsDir_(std::move(assetsDir)) {
  wantsUpdate = false;
}

GameManagerOwner::~GameManagerOwner() = default;

void GameManagerOwner::Awake() {
  if (GameManagerGod::Instance != nullptr) {
    engine::Destroy(gameObject());
    return;
  }
  engine::DontDestroyOnLoad(gameObject());
  engine::App& app = engine::App::Get();
  auto content = LoadGameContent(assetsDir_.empty() ? app.assetsDir() : assetsDir_, problems_);
  for (const std::string& problem : problems_) engine::Log::Warning(problem);
  if (!content) {
    engine::Log::Error(content.error);
    return;
  }
  prefs_ = std::make_unique<Prefs>(app.prefs());
  log_ = std::make_unique<Log>();
  manager_ = std::make_unique<GameManagerGod>(std::move(*content.value), *prefs_, *log_);
  manager_->Initialize();
}

GameManagerGod* EnsureGameManager() {
  if (GameManagerGod::Instance != nullptr) return GameManagerGod::Instance;
  engine::GameObject& object = engine::App::Get().persistentScene().CreateObject("GameManager");
  auto& owner = object.AddComponent<GameManagerOwner>();
  return owner.manager();
}

}  // namespace golf
