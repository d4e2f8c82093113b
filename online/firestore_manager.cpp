/*
 * Runs the version check and holds back database operations until they may go on. Start launches a
 * routine that waits for the SDK, takes the database client and reads the version document for
 * this platform and build. The result goes into alert_; later snapshots from the listener pass
 * through a one-slot mailbox to a polling loop, which also updates versionChecked_.
 * WaitDependencies polls that flag, and StandardPreamble adds the start-up and user id checks
 * around it.
 */
#include "online/firestore_manager.hpp"

#include "engine/core/app.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "online/authentication_manager.hpp"
#include "online/firebase_manager.hpp"
#include "online/single_instance.hpp"

namespace golf {

namespace Prefs = engine::PlayerPrefs;

FirestoreManager::FirestoreManager() : FirestoreManager(Settings{}) {}
FirestoreManager::FirestoreManager(Settings s) : settings(std::move(s)) {}

void FirestoreManager::Awake() { ClaimSingleInstance(*this); }

void FirestoreManager::Start() {
  if (Instance == this) StartRoutine(StartUp(), "StartUp");
}

void FirestoreManager::OnDestroy() {
  listenerVersion.Stop();
  ReleaseSingleInstance(*this);
}

engine::Routine FirestoreManager::StartUp() {
  // App() is null until this holds, so the wait guards the dereference below. After a failed SDK
  // start-up it never ends, db() stays null and StandardPreamble returns none.
  co_await engine::Until([] { return FirebaseManager::Initialized(); });
  db_ = FirebaseManager::App()->Database();
  initialized_ = true;
  // "Android" and "IPhone" on phones; everything else reports "Editor".
  const std::string version = engine::Device::platform() + "_" + engine::Device::appVersion();
  engine::Log::Warning("Version: " + version);
  StartRoutine(CheckVersion(version), "CheckVersion");
}

// "Message" holds a localization key, not the text itself. A DbException from a field read leaves
// before the caller's values are assigned, so the panel keeps what it showed.
FirestoreManager::VersionValues FirestoreManager::ReadVersion(const db::Snapshot& doc) {
  VersionValues v;
  v.blockApp = doc.Boolean("Block");
  v.showMsg = doc.Boolean("Show");
  v.msg = engine::Loc::Get(doc.Text("Message"));
  v.showUrlButton = doc.Boolean("UrlButton");
  return v;
}

void FirestoreManager::ApplyPanel(const VersionValues& v) {
  // With "Block" and "Show" both true, the panel appears without a close button.
  alert_.closeButton = !v.blockApp;
  alert_.updateButton = v.showUrlButton;
  alert_.text = v.msg;
  alert_.panelShown = v.showMsg;
  ++alert_.revision;
}

engine::Routine FirestoreManager::CheckVersion(std::string version) {
  co_await engine::Until([] { return Initialized(); });
  VersionValues values{false, false, false, engine::Loc::Get("update_app")};
  engine::Task<db::Snapshot> read = db_->Document("Versions/" + version).Get();
  auto* state = read.state().get();
  auto ended = [state] { return state->done(); };
  co_await engine::Until(ended);
  if (!read.IsCompleted()) {
    engine::Log::Warning("The version check could not read Versions/{} ({}); trying again in 60 s",
                         version, read.IsCancelled() ? "cancelled" : read.Error());
    co_await engine::Seconds(60);
    StartRoutine(CheckVersion(version), "CheckVersion");
  } else if (const db::Snapshot& doc = read.Result(); doc.exists) {
    try {
      values = ReadVersion(doc);
    } catch (const db::DbException& e) {
      engine::Log::Error("The version check stopped: {}", e.error().message);
      co_return;
    }
    // Set before Listen, so the loop finds the key when the first notification arrives, drops that
    // snapshot and consumes the key.
    Prefs::SetInt(kReceivedVersionKey, 1);
    listenerVersion = db_->Document(doc.path).Listen(
        // The callback only leaves the snapshot; the loop below applies it.
        [this](const db::Snapshot& next) { versionListenerAction = next; },
        [](const db::Error& e) { engine::Log::Warning("Version listener: {}", e.message); });
  }
  versionChecked_ = true;
  ApplyPanel(values);

  for (;;) {
    co_await engine::Seconds(2);
    if (!versionListenerAction) continue;
    const db::Snapshot next = std::move(*versionListenerAction);
    // A moved-from optional still counts as filled; without the reset the next round would process
    // it again.
    versionListenerAction.reset();
    // The listener's first notification repeats the read above.
    if (Prefs::HasKey(kReceivedVersionKey)) {
      Prefs::DeleteKey(kReceivedVersionKey);
      continue;
    }
    try {
      values = ReadVersion(next);
    } catch (const db::DbException& e) {
      engine::Log::Error("The version check stopped: {}", e.error().message);
      co_return;
    }
    // A live "Block" holds WaitDependencies until a later snapshot clears it.
    versionChecked_ = !values.blockApp;
    ApplyPanel(values);
  }
}

void FirestoreManager::OpenUpdateUrl() {
  engine::App::Get().device().OpenURL(settings.update_Url_Android);
}

void FirestoreManager::CloseAlertPanel() {
  alert_.panelShown = false;
  ++alert_.revision;
}

engine::Task<void> FirestoreManager::WaitDependencies() {
  while (!VersionChecked()) co_await TaskHub::Get().Delay(0.1);
  if (AuthenticationManager::Instance != nullptr)
    co_await AuthenticationManager::Instance->CheckLogin();  // failures go on: the rules decide
}

// Initialized is tested once, without waiting, while the version and sign-in steps may suspend.
// The id is read after them, so it is the value stored when they ended.
engine::Task<std::optional<std::string>> FirestoreManager::StandardPreamble(
    std::string notInitializedWarning) {
  if (!Initialized()) {
    engine::Log::Warning(notInitializedWarning);
    co_return std::nullopt;
  }
  co_await WaitDependencies();
  if (!Prefs::HasKey(kUserIdKey)) {
    engine::Log::Warning("Usuario não está sincronizado");
    co_return std::nullopt;
  }
  co_return Prefs::GetString(kUserIdKey);
}

}  // namespace golf
