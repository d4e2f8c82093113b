/*
 * Starts the game's online side and ends it again. StartOnlineServices picks the cloud backend and
 * creates one lasting object per manager, the first of which connects the core's hooks to the
 * online code and disconnects them when destroyed. The closing functions rely on TaskHub, which
 * knows whether work is pending, and run frames until it is done or time is up.
 */
#include "online/online_services.hpp"

#include <limits>

#include "core/server_time.hpp"
#include "engine/core/object.hpp"
#include "online/authentication_manager.hpp"
#include "online/connectivity.hpp"
#include "online/firebase_manager.hpp"
#include "online/player_records.hpp"
#include "online/remote_config_manager.hpp"
#include "online/task_hub.hpp"

namespace golf {
namespace {

// Made first, so it is torn down first: the managers are still there while their waiting
// tasks are cancelled.
class OnlineServices final : public engine::Component {
 public:
  explicit OnlineServices(std::shared_ptr<ConnectivityProbe> probe) : probe_(std::move(probe)) {
    // The component does all its work in Awake and OnDestroy and needs no call per frame.
    wantsUpdate = false;
  }
  void Awake() override {
    Connectivity::Instance().SetProbe(probe_);
    SetServerClock([] { return Connectivity::Instance().ServerTime(); });
    SetConnectivityCheck([] { Connectivity::Instance().StartCheck(); });
    SetPlayerRecordServer(&OnlinePlayerRecords());
  }
  void OnDestroy() override {
    // The hooks come out before Shutdown cancels the waiting tasks, so the core no longer reaches
    // the record server through them during the teardown.
    SetPlayerRecordServer(nullptr);
    SetConnectivityCheck({});
    SetServerClock({});
    TaskHub::Get().Shutdown();
  }

 private:
  std::shared_ptr<ConnectivityProbe> probe_;
};

template <class T, class... Args>
void Make(const char* name, Args&&... args) {
  // The object is kept across scene loads; otherwise the next load would destroy the manager on
  // it.
  engine::GameObject& object = engine::CreateObject(name);
  engine::DontDestroyOnLoad(object);
  object.AddComponent<T>(std::forward<Args>(args)...);
}

}  // namespace

std::string DatabaseUnavailable(const std::string& db) {
  if (db == "embedded" || db.starts_with("http://")) return {};
  return "--db " + db + ": this build reaches servers over http:// only";
}

bool OnlineWorkPending() { return TaskHub::Get().Pending(); }

bool FinishOnlineWork(engine::App& app, double maxSeconds) {
  const double deadline = app.realtimeSinceStartup() + maxSeconds;
  auto settled = [&app, deadline] {
    return !OnlineWorkPending() || app.realtimeSinceStartup() >= deadline;
  };
  // Headless frames take microseconds; the limit is on the wall clock, not on frames.
  app.StepUntil(settled, std::numeric_limits<long>::max());
  // Asked again because the frames also stop at the deadline, with work possibly still pending.
  return !OnlineWorkPending();
}

void StartOnlineServices(engine::App& app, OnlineOptions options) {
  std::shared_ptr<CloudApp> cloud = options.cloud ? options.cloud
                                    : options.db.starts_with("http://")
                                        ? MakeRemoteCloud(options.db, app.dataDir())
                                        : MakeEmbeddedCloud(app.dataDir());
  Make<OnlineServices>("OnlineServices", cloud->Probe());
  Make<FirebaseManager>("FirebaseManager", cloud);
  Make<FirestoreManager>("FirestoreManager", options.firestore);
  Make<AuthenticationManager>("AuthenticationManager");
  Make<RemoteConfigManager>("RemoteConfigManager");
}

}  // namespace golf
