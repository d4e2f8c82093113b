#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/anim/animator.hpp"
#include "engine/anim/tween.hpp"
#include "engine/core/app.hpp"
#include "engine/physics/box2d_convert.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/collision2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/physics/transform_pose.hpp"

// Box2D times every step and every island for its profile, which the game never reads; on
// Linux each reading is a clock call, several per step. These definitions take the place of
// the library's timer (the library calls it through its exported symbols), so a step only
// steps. They live in this file because the linker keeps it whenever there is a world.
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0.0f; }

namespace engine {

namespace {

// Worlds made so far, in every game: a scene that had none has none while this stands.
std::atomic<uint64_t> worldsMade{0};

// A contact event as Box2D reported it, kept until the step is over.
struct ContactEvent {
  bool begin = true;
  bool sensor = false;
  Weak<Collider2D> a;
  Weak<Collider2D> b;
  // Solid contacts only: the manifold and the approach speed when the contact began.
  std::vector<Vector2> points;
  std::vector<float> separations;
  Vector2 normal;  // from a to b
  Vector2 velocityA;
  Vector2 velocityB;
};

// A pair of colliders that touch; counted over their Box2D shapes so that a ball moving from
// one box of a wall onto the next does not enter twice.
struct TouchingPair {
  Weak<Collider2D> a;
  Weak<Collider2D> b;
  uint64_t serialA = 0;
  uint64_t serialB = 0;
  bool sensor = false;
  int count = 0;
  // Per-step bookkeeping.
  int startCount = 0;
  bool enteredThisStep = false;
  bool hasBegin = false;
  ContactEvent firstBegin;
};

// One transform of a chain as last seen: its parent and its local pose. The transform itself
// is the one before it in the chain (the first is the chain's own).
struct ChainLink {
  const Transform* parent;
  Vector3 position;
  float rotation;
  Vector2 scale;
};

// The links of one chain; most are one to three long, so those are kept in place.
class Chain {
 public:
  void clear() {
    size_ = 0;
    spill_.clear();
  }
  void push_back(const ChainLink& link) {
    if (size_ < kInline) {
      inline_[size_] = link;
    } else {
      // A longer chain keeps every link in the spill, so that the links stay in one array.
      if (size_ == kInline) spill_.assign(inline_.begin(), inline_.end());
      spill_.push_back(link);
    }
    ++size_;
  }
  size_t size() const { return size_; }
  const ChainLink* data() const { return size_ <= kInline ? inline_.data() : spill_.data(); }

  // The newest transform stamp when the links were known to match the transforms.
  uint64_t seen = 0;

 private:
  static constexpr size_t kInline = 3;
  std::array<ChainLink, kInline> inline_{};
  std::vector<ChainLink> spill_;
  size_t size_ = 0;
};

// The same bits as captured. Bitwise rather than by value: cheaper, and the only values that
// compare equal with other bits (a -0 for a 0) merely make the step look again and find the
// world pose unchanged.
inline bool SamePose(const ChainLink& l, const Transform& c) {
  const float rotation = c.localRotation();
  return std::memcmp(&l.position, &c.localPosition(), sizeof(Vector3)) == 0 &&
         std::memcmp(&l.rotation, &rotation, sizeof(float)) == 0 &&
         std::memcmp(&l.scale, &c.localScale(), sizeof(Vector2)) == 0;
}

// Whether any transform of the chain was written (its pose or its parent) after `seen`. Stamps
// only grow and a new transform gets a fresh one, so none above it means none was.
inline bool WrittenSince(const Transform& t, uint64_t seen) {
  for (const Transform* c = &t; c; c = c->parent())
    if (c->stamp() > seen) return true;
  return false;
}

// A transform and its parents as last seen: when none of them changed, neither did the world
// pose, and the step need not work it out again (the costly part of syncing). Most chains
// were not even written, which their stamps tell at once; a written one is compared link by
// link, so a write of the bits already there changes nothing. Following the transform's own
// parents, only live transforms are read.
inline bool ChainUnchanged(const Transform& t, Chain& chain) {
  if (!WrittenSince(t, chain.seen)) return true;
  const Transform* c = &t;
  const ChainLink* link = chain.data();
  for (size_t i = 0, n = chain.size(); i < n; ++i) {
    if (link[i].parent != c->parent() || !SamePose(link[i], *c)) return false;
    c = link[i].parent;
  }
  if (c != nullptr) return false;
  chain.seen = Transform::lastStamp();
  return true;
}

void CaptureChain(const Transform& t, Chain& chain) {
  chain.clear();
  for (const Transform* c = &t; c; c = c->parent())
    chain.push_back({c->parent(), c->localPosition(), c->localRotation(), c->localScale()});
  chain.seen = Transform::lastStamp();
}

struct BodyRecord {
  b2Body* body = nullptr;
  Transform* transform = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Vector2 lastPosition;
  float lastRotation = 0;
  bool synced = false;
  bool hasMove = false;
  Vector2 moveTarget;
  bool restoreVelocity = false;
  Vector2 savedVelocity;
  b2Transform preStep;
  // preStep's angle as b2Rot::GetAngle works it out, for the rotation it was worked out of: a
  // body at rest asks for the same one step after step.
  b2Rot angleOf{};
  float preStepAngle = 0;
  bool angleKnown = false;

  float PreStepAngle() {
    const b2Rot& q = preStep.q;
    if (!angleKnown || std::memcmp(&q, &angleOf, sizeof(b2Rot)) != 0) {
      angleOf = q;
      preStepAngle = q.GetAngle();
      angleKnown = true;
    }
    return preStepAngle;
  }
  size_t watch = 0;  // its place in Impl::watches
};

Vector2 WorldPos(const Transform& t) { return physics_detail::WorldPoseOf(t).position; }

bool IsAlive(Collider2D* c) {
  // A live component is among its object's until it goes, so what GetComponents would say of
  // it is its own flag and its object's.
  return c && !c->gameObject().destroyed() && !c->destroyed();
}

struct ColliderRecord {
  Collider2D* collider = nullptr;
  Chain chain;
};

// What a step reads of every body, kept together and in the bodies' order so that the check of
// a course full of resting bodies runs through memory at once.
struct BodyWatch {
  Transform* transform = nullptr;
  Chain chain;
  BodyRecord* record = nullptr;
};

// A collider with shapes, and the layer its shapes were filtered for.
struct LayerWatch {
  Collider2D* collider = nullptr;
  const int* layer = nullptr;  // its object's
  int applied = 0;
};

// The broad-phase box of one of a fixture's shapes, as Box2D's tree holds it (the box a query
// is tested against). The tree keeps a box a little larger than the shape's and moves it only
// when the shape leaves it, so only the tree can say what a query finds.
const b2AABB& TreeBox(const b2BroadPhase& broadPhase, const b2Fixture& f, int32 child) {
  // The fixture's proxy begins with its shape's box, which is what GetAABB hands out.
  const auto* proxy = reinterpret_cast<const b2FixtureProxy*>(&f.GetAABB(child));
  return broadPhase.GetFatAABB(proxy->proxyId);
}

// Whether two shapes' boxes come within a thousandth of a unit of each other. Farther apart,
// the shapes are too: Box2D's overlap test finds them apart by at least that gap, far more than
// the ten epsilons it calls touching, whatever its rounding.
bool BoxesMeet(const b2AABB& a, const b2AABB& b) {
  constexpr float kGap = 1e-3f;
  return !(a.lowerBound.x - b.upperBound.x > kGap || b.lowerBound.x - a.upperBound.x > kGap ||
           a.lowerBound.y - b.upperBound.y > kGap || b.lowerBound.y - a.upperBound.y > kGap);
}

bool FiniteBox(const b2AABB& box) {
  return std::isfinite(box.lowerBound.x) && std::isfinite(box.lowerBound.y) &&
         std::isfinite(box.upperBound.x) && std::isfinite(box.upperBound.y);
}

// Which cells of a grid over the shared static body hold a trigger's tree box. Those boxes never
// move (nothing moves that body), so the grid is made again only when its triggers change. A
// box maps to cells through one monotonic function, so two boxes that overlap always share a
// marked cell: no cell marked under a box means no trigger's tree box overlaps it.
class SensorGrid {
 public:
  void Rebuild(const b2Body* shared, const b2BroadPhase& broadPhase) {
    cells_.clear();
    w_ = h_ = 0;
    boxes_.clear();
    if (shared)
      for (const b2Fixture* f = shared->GetFixtureList(); f; f = f->GetNext())
        if (f->IsSensor())
          for (int32 i = 0, n = f->GetShape()->GetChildCount(); i < n; ++i)
            boxes_.push_back(TreeBox(broadPhase, *f, i));
    if (boxes_.empty()) return;
    all_ = boxes_.front();
    for (const b2AABB& b : boxes_) all_.Combine(b);
    if (!FiniteBox(all_)) {
      w_ = -1;  // never skip
      return;
    }
    const b2Vec2 extent = all_.upperBound - all_.lowerBound;
    float cell = 0.5f;
    while (std::max(extent.x, extent.y) / cell > kMostCells) cell *= 2.0f;
    inv_ = 1.0f / cell;
    w_ = static_cast<int>(extent.x * inv_) + 1;
    h_ = static_cast<int>(extent.y * inv_) + 1;
    w_ = std::min(w_, kMostCells + 1);
    h_ = std::min(h_, kMostCells + 1);
    cells_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), 0);
    for (const b2AABB& b : boxes_) {
      const int x0 = Column(b.lowerBound.x), x1 = Column(b.upperBound.x);
      const int y0 = Row(b.lowerBound.y), y1 = Row(b.upperBound.y);
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) cells_[static_cast<size_t>(y * w_ + x)] = 1;
    }
    boxes_.clear();
  }

  // False only when no trigger's tree box on the shared body overlaps `box`.
  bool Touches(const b2AABB& box) const {
    if (w_ < 0 || !FiniteBox(box)) return w_ != 0;
    if (w_ == 0 || !b2TestOverlap(box, all_)) return false;
    const int x0 = Column(box.lowerBound.x), x1 = Column(box.upperBound.x);
    const int y0 = Row(box.lowerBound.y), y1 = Row(box.upperBound.y);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (cells_[static_cast<size_t>(y * w_ + x)]) return true;
    return false;
  }

 private:
  static constexpr int kMostCells = 512;  // a side; coarser cells past that
  // Clamped to the grid: monotonic in `v`, whatever its size.
  static int Cell(float v, float origin, float inv, int count) {
    const float f = std::floor((v - origin) * inv);
    if (!(f > 0.0f)) return 0;
    if (f >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int>(f);
  }
  int Column(float x) const { return Cell(x, all_.lowerBound.x, inv_, w_); }
  int Row(float y) const { return Cell(y, all_.lowerBound.y, inv_, h_); }

  b2AABB all_{};
  float inv_ = 2.0f;
  int w_ = 0, h_ = 0;  // no triggers: 0; a box Box2D could not place: -1
  std::vector<uint8_t> cells_;
  std::vector<b2AABB> boxes_;
};

// One callback a dispatch makes, for a pair of its copy of the touching pairs.
struct DispatchCall {
  enum Kind { Enter, Exit, Stay, Collide } kind;
  size_t pair;
};

}  // namespace

struct PhysicsWorld::Impl : public b2ContactListener {
  PhysicsWorld* owner = nullptr;
  std::vector<Collider2D*> beforeStep;    // colliders called before each step, in order of asking
  std::vector<ColliderRecord> colliders;  // in order of registration
  std::vector<ContactEvent> events;
  // In order of creation; an untracked body leaves an empty place until the next Compact.
  std::vector<std::unique_ptr<BodyRecord>> bodies;
  std::vector<BodyWatch> watches;   // one per place in bodies, empty where it is
  size_t gone = 0;                  // empty places
  std::vector<BodyRecord*> moving;  // dynamic and kinematic bodies, in order of creation
  std::vector<BodyRecord*> bullets;
  bool kindsStale = false;  // a body came, went or changed its type or bullet mode
  int pendingMoves = 0;     // bodies with a MovePosition queued
  std::vector<LayerWatch> layers;
  std::vector<TouchingPair> pairs;  // in order of first touch
  // A dispatch's buffers, kept between steps.
  std::vector<ContactEvent> dispatched;
  std::vector<DispatchCall> calls;
  std::vector<TouchingPair> snapshot;
  std::vector<Component*> receivers;
  std::vector<b2Fixture*> sweepFound;  // a bullet sweep's triggers, kept between steps
  std::vector<Collider2D*> rescaled;   // a step's colliders to reshape, kept between steps
  // Triggers, so that a sweep can tell when Box2D's query would find none of them.
  std::vector<Collider2D*> looseSensors;  // every trigger with shapes off the shared body
  // Their shapes, listed again after any trigger's shapes were made or taken away.
  struct LooseShape {
    const b2Fixture* fixture;
    const b2Body* body;
    int32 child;
  };
  std::vector<LooseShape> looseShapes;
  bool looseShapesStale = true;
  SensorGrid sharedSensors;
  bool sharedSensorsStale = true;

  // Whether Box2D's query of `box` could report a trigger that a sweep of `bullet` reads: one
  // on an enabled body other than the bullet's, whose tree box overlaps `box`. When it could
  // not, the query finds nothing the sweep uses, and need not run.
  bool QueryMayFindTrigger(const b2World& world, const b2Body* shared, const b2Body* bullet,
                           const b2AABB& box) {
    if (!FiniteBox(box)) return true;
    const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
    if (sharedSensorsStale) {
      sharedSensors.Rebuild(shared, broadPhase);
      sharedSensorsStale = false;
    }
    if (shared != bullet && sharedSensors.Touches(box)) return true;
    if (looseShapesStale) {
      looseShapesStale = false;
      looseShapes.clear();
      for (const Collider2D* c : looseSensors)
        for (const b2Fixture* f : c->fixtures())
          for (int32 i = 0, n = f->GetShape()->GetChildCount(); i < n; ++i)
            looseShapes.push_back({f, f->GetBody(), i});
    }
    for (const LooseShape& s : looseShapes) {
      if (s.body == bullet || !s.body->IsEnabled()) continue;  // the sweep passes these by
      if (b2TestOverlap(TreeBox(broadPhase, *s.fixture, s.child), box)) return true;
    }
    return false;
  }

  void Record(b2Contact* contact, bool begin) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* ca = ColliderOf(fa);
    Collider2D* cb = ColliderOf(fb);
    if (!ca || !cb) return;
    ContactEvent e;
    e.begin = begin;
    e.sensor = fa->IsSensor() || fb->IsSensor();
    e.a = ca;
    e.b = cb;
    if (begin && !e.sensor) {
      b2WorldManifold wm;
      contact->GetWorldManifold(&wm);
      int n = contact->GetManifold()->pointCount;
      for (int i = 0; i < n; ++i) {
        e.points.push_back(FromB2(wm.points[i]));
        e.separations.push_back(wm.separations[i]);
      }
      e.normal = FromB2(wm.normal);
      e.velocityA = FromB2(fa->GetBody()->GetLinearVelocity());
      e.velocityB = FromB2(fb->GetBody()->GetLinearVelocity());
    }
    events.push_back(std::move(e));
  }
  void BeginContact(b2Contact* contact) override { Record(contact, true); }
  void EndContact(b2Contact* contact) override { Record(contact, false); }

  BodyRecord* Find(b2Body* body) {
    return reinterpret_cast<BodyRecord*>(body->GetUserData().pointer);
  }
  Chain& ChainOf(BodyRecord& r) { return watches[r.watch].chain; }

  // Closes the gaps untracked bodies left, keeping the others in their order.
  void Compact() {
    size_t to = 0;
    for (size_t from = 0; from < bodies.size(); ++from) {
      if (!bodies[from]) continue;
      if (to != from) {
        bodies[to] = std::move(bodies[from]);
        watches[to] = std::move(watches[from]);
      }
      bodies[to]->watch = to;
      ++to;
    }
    bodies.resize(to);
    watches.resize(to);
    gone = 0;
  }

  // The moving and bullet lists again, after bodies came, went or changed kind.
  void SortKinds() {
    kindsStale = false;
    moving.clear();
    bullets.clear();
    for (auto& r : bodies) {
      if (!r || r->body->GetType() == b2_staticBody) continue;
      moving.push_back(r.get());
      if (r->body->IsBullet() && r->body->GetType() == b2_dynamicBody) bullets.push_back(r.get());
    }
  }
};

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene),
      world_(std::make_unique<b2World>(b2Vec2(0, 0))),
      impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  world_->SetContactListener(impl_.get());
  matrix_.fill(0xFFFFu);
  worldsMade.fetch_add(1, std::memory_order_relaxed);
  if (App* app = App::Current()) app->GetSystem<PhysicsSystem>();
}

PhysicsWorld::~PhysicsWorld() {
  alive_.reset();  // components still holding bodies see the world gone
  world_->SetContactListener(nullptr);
  for (auto& r : impl_->bodies)
    if (r) r->body->GetUserData().pointer = 0;
  world_.reset();
}

PhysicsWorld& PhysicsWorld::Of(const GameObject& object) {
  return object.scene().Service<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::Active() {
  App* app = App::Current();
  return app ? &app->activeScene().Service<PhysicsWorld>() : nullptr;
}

int PhysicsWorld::bodyCount() const { return world_->GetBodyCount(); }

int PhysicsWorld::shapeCount() const {
  int n = 0;
  for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++n;
  return n;
}

void PhysicsWorld::TrackBody(b2Body* body, Transform& transform, Rigidbody2D* rigidbody) {
  auto rec = std::make_unique<BodyRecord>();
  rec->body = body;
  rec->transform = &transform;
  rec->rigidbody = rigidbody;
  rec->lastPosition = FromB2(body->GetPosition());
  rec->lastRotation = body->GetAngle() * kRad2Deg;
  rec->synced = true;
  rec->watch = impl_->watches.size();
  BodyWatch& watch = impl_->watches.emplace_back();
  watch.transform = &transform;
  watch.record = rec.get();
  CaptureChain(transform, watch.chain);
  body->GetUserData().pointer = reinterpret_cast<uintptr_t>(rec.get());
  impl_->bodies.push_back(std::move(rec));
  impl_->kindsStale = true;
}

void PhysicsWorld::BodyKindChanged() { impl_->kindsStale = true; }

void PhysicsWorld::CallBeforeStep(Collider2D* collider, bool on) {
  auto& list = impl_->beforeStep;
  const bool listed = std::find(list.begin(), list.end(), collider) != list.end();
  if (on && !listed) list.push_back(collider);
  if (!on && listed) std::erase(list, collider);
}

void PhysicsWorld::RegisterCollider(Collider2D* collider) {
  for (auto& r : impl_->colliders)
    if (r.collider == collider) return;
  ColliderRecord rec;
  rec.collider = collider;
  CaptureChain(collider->transform(), rec.chain);
  impl_->colliders.push_back(std::move(rec));
}

void PhysicsWorld::UnregisterCollider(Collider2D* collider) {
  std::erase_if(impl_->colliders, [collider](auto& r) { return r.collider == collider; });
}

void PhysicsWorld::RebuildStaleColliders() {
  std::vector<Collider2D*> stale;
  for (auto& r : impl_->colliders) {
    if (ChainUnchanged(r.collider->transform(), r.chain)) continue;
    CaptureChain(r.collider->transform(), r.chain);
    if (r.collider->ShapesStale()) stale.push_back(r.collider);
  }
  for (Collider2D* c : stale) c->RebuildShapes();
}

void PhysicsWorld::UntrackBody(b2Body* body) {
  if (BodyRecord* r = impl_->Find(body)) {
    // Left in place and swept out in a batch: a scene's teardown removes every body, and
    // closing each gap at once would make that quadratic.
    Impl& impl = *impl_;
    if (r->hasMove) --impl.pendingMoves;
    impl.watches[r->watch] = BodyWatch{};
    impl.bodies[r->watch].reset();
    ++impl.gone;
    impl.kindsStale = true;
    if (impl.gone * 2 > impl.bodies.size()) impl.Compact();
  }
  body->GetUserData().pointer = 0;
}

b2Body* PhysicsWorld::SharedStaticBody() {
  if (sharedBody_ == nullptr) {
    b2BodyDef def;
    def.type = b2_staticBody;
    sharedBody_ = world_->CreateBody(&def);
  }
  return sharedBody_;
}

void PhysicsWorld::DestroyBody(b2Body* body) {
  if (!body) return;
  UntrackBody(body);
  world_->DestroyBody(body);
}

void PhysicsWorld::DestroyFixture(b2Fixture* fixture) {
  if (fixture) fixture->GetBody()->DestroyFixture(fixture);
}

void PhysicsWorld::QueueMove(b2Body* body, Vector2 target) {
  if (BodyRecord* r = impl_->Find(body)) {
    if (!r->hasMove) ++impl_->pendingMoves;
    r->hasMove = true;
    r->moveTarget = target;
  }
}

void PhysicsWorld::SyncBodyFromTransform(b2Body* body) {
  BodyRecord* r = impl_->Find(body);
  if (!r) return;
  const physics_detail::WorldPose pose = physics_detail::WorldPoseOf(*r->transform);
  Vector2 p = pose.position;
  float rot = pose.rotation;
  body->SetTransform(ToB2(p), rot * kDeg2Rad);
  r->lastPosition = p;
  r->lastRotation = rot;
  CaptureChain(*r->transform, impl_->ChainOf(*r));
}

// ---------------------------------------------------------------- layers

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
  auto set = [&](int row, int col) {
    if (ignore)
      matrix_[static_cast<size_t>(row)] &= static_cast<uint16_t>(~(1u << col));
    else
      matrix_[static_cast<size_t>(row)] |= static_cast<uint16_t>(1u << col);
  };
  set(a, b);
  set(b, a);
  RefilterAll();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return (matrix_[static_cast<size_t>(a)] & (1u << b)) == 0;
}

LayerMask PhysicsWorld::CollisionMask(int layer) const {
  if (layer < 0 || layer >= kLayerCount) layer = 0;
  return LayerMask(matrix_[static_cast<size_t>(layer)]);
}

namespace {
int LayerOf(const Collider2D& c) {
  int l = c.gameObject().layer;
  return l >= 0 && l < kLayerCount ? l : 0;
}
}  // namespace

void PhysicsWorld::ApplyFilter(Collider2D& collider) {
  WatchLayer(collider);
  WatchSensor(collider);
  int layer = LayerOf(collider);
  b2Filter filter;
  filter.categoryBits = static_cast<uint16_t>(1u << layer);
  filter.maskBits = matrix_[static_cast<size_t>(layer)];
  for (b2Fixture* f : collider.fixtures()) {
    const b2Filter& cur = f->GetFilterData();
    if (cur.categoryBits != filter.categoryBits || cur.maskBits != filter.maskBits)
      f->SetFilterData(filter);
  }
}

void PhysicsWorld::WatchLayer(Collider2D& collider) {
  auto& layers = impl_->layers;
  const size_t at = collider.layerWatch_;
  if (at < layers.size() && layers[at].collider == &collider) {
    layers[at].applied = collider.gameObject().layer;
    return;
  }
  collider.layerWatch_ = layers.size();
  layers.push_back({&collider, &collider.gameObject().layer, collider.gameObject().layer});
}

void PhysicsWorld::ForgetLayer(Collider2D& collider) {
  ForgetSensor(collider);
  auto& layers = impl_->layers;
  const size_t at = collider.layerWatch_;
  collider.layerWatch_ = Collider2D::kNoLayerWatch;
  if (at >= layers.size() || layers[at].collider != &collider) return;
  layers[at] = layers.back();
  layers[at].collider->layerWatch_ = at;
  layers.pop_back();
}

void PhysicsWorld::WatchSensor(Collider2D& collider) {
  impl_->looseShapesStale = true;  // its shapes are new, whatever it was before
  const std::vector<b2Fixture*>& fixtures = collider.fixtures();
  const bool trigger = collider.isTrigger() && !fixtures.empty();
  const bool shared = trigger && fixtures.front()->GetBody() == sharedBody_;
  if (shared || collider.sharedSensor_) impl_->sharedSensorsStale = true;
  collider.sharedSensor_ = shared;
  auto& loose = impl_->looseSensors;
  const size_t at = collider.sensorWatch_;
  const bool listed = at < loose.size() && loose[at] == &collider;
  if (trigger && !shared) {
    if (listed) return;
    collider.sensorWatch_ = loose.size();
    loose.push_back(&collider);
  } else if (listed) {
    collider.sensorWatch_ = Collider2D::kNoLayerWatch;
    loose[at] = loose.back();
    loose[at]->sensorWatch_ = at;
    loose.pop_back();
  }
}

void PhysicsWorld::ForgetSensor(Collider2D& collider) {
  impl_->looseShapesStale = true;
  if (collider.sharedSensor_) impl_->sharedSensorsStale = true;
  collider.sharedSensor_ = false;
  auto& loose = impl_->looseSensors;
  const size_t at = collider.sensorWatch_;
  collider.sensorWatch_ = Collider2D::kNoLayerWatch;
  if (at >= loose.size() || loose[at] != &collider) return;
  loose[at] = loose.back();
  loose[at]->sensorWatch_ = at;
  loose.pop_back();
}

bool PhysicsWorld::LayersChanged() const {
  for (const LayerWatch& w : impl_->layers)
    if (*w.layer != w.applied) return true;
  return false;
}

void PhysicsWorld::RefilterAll() {
  for (LayerWatch& w : impl_->layers) w.applied = *w.layer;
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
      if (Collider2D* c = ColliderOf(f)) {
        int layer = LayerOf(*c);
        uint16_t cat = static_cast<uint16_t>(1u << layer);
        uint16_t mask = matrix_[static_cast<size_t>(layer)];
        const b2Filter& cur = f->GetFilterData();
        if (cur.categoryBits != cat || cur.maskBits != mask) {
          b2Filter nf = cur;
          nf.categoryBits = cat;
          nf.maskBits = mask;
          f->SetFilterData(nf);
        }
      }
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::PushTransforms(float dt) {
  Impl& impl = *impl_;
  if (impl.gone > 0) impl.Compact();
  if (impl.kindsStale) impl.SortKinds();
  std::vector<Collider2D*>& rescaled = impl.rescaled;
  rescaled.clear();
  // A moved transform puts its body where the transform says, in the bodies' order.
  auto follow = [&](BodyWatch& w) {
    BodyRecord& r = *w.record;
    // Colliders on the body's own object change shape only when its scale changes.
    for (b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext()) {
      Collider2D* c = ColliderOf(f);
      if (c && &c->transform() == r.transform &&
          std::find(rescaled.begin(), rescaled.end(), c) == rescaled.end() && c->ShapesStale())
        rescaled.push_back(c);
    }
    const physics_detail::WorldPose pose = physics_detail::WorldPoseOf(*r.transform);
    Vector2 p = pose.position;
    float rot = pose.rotation;
    if (p != r.lastPosition || rot != r.lastRotation) {
      r.body->SetTransform(ToB2(p), rot * kDeg2Rad);
      r.body->SetAwake(true);
      r.lastPosition = p;
      r.lastRotation = rot;
    }
    CaptureChain(*r.transform, w.chain);
  };
  if (impl.pendingMoves == 0) {
    for (BodyWatch& w : impl.watches)
      if (!ChainUnchanged(*w.transform, w.chain)) follow(w);
  } else {
    for (BodyWatch& w : impl.watches) {
      if (!ChainUnchanged(*w.transform, w.chain)) follow(w);
      BodyRecord& r = *w.record;
      if (!r.hasMove) continue;
      r.hasMove = false;
      --impl.pendingMoves;
      Vector2 delta = r.moveTarget - FromB2(r.body->GetPosition());
      // Box2D moves a body at most b2_maxTranslation per step; farther moves jump.
      bool sweep = delta.SqrMagnitude() < b2_maxTranslationSquared * 0.81f;
      if (r.body->GetType() != b2_staticBody && dt > 0 && sweep) {
        r.savedVelocity = FromB2(r.body->GetLinearVelocity());
        r.restoreVelocity = true;
        Vector2 v = delta / dt;
        r.body->SetLinearVelocity(ToB2(v));
        r.body->SetAwake(true);
      } else {
        r.body->SetTransform(ToB2(r.moveTarget), r.body->GetAngle());
        r.transform->SetPosition({r.moveTarget.x, r.moveTarget.y, r.transform->positionZ()});
        r.lastPosition = WorldPos(*r.transform);
        CaptureChain(*r.transform, w.chain);
      }
    }
  }
  for (Collider2D* c : rescaled) c->RebuildShapes();
  // Static bodies do not move in a step: only the others are compared after it.
  for (BodyRecord* r : impl.moving) r->preStep = r->body->GetTransform();
}

void PhysicsWorld::PullTransforms() {
  for (BodyRecord* rp : impl_->moving) {
    BodyRecord& r = *rp;
    if (r.restoreVelocity) {
      r.body->SetLinearVelocity(ToB2(r.savedVelocity));
      r.restoreVelocity = false;
    }
    Vector2 p = FromB2(r.body->GetPosition());
    float rot = r.body->GetAngle() * kRad2Deg;
    const b2Transform& before = r.preStep;
    if (p.x == before.p.x && p.y == before.p.y && r.body->GetAngle() == r.PreStepAngle()) continue;
    r.transform->SetPosition({p.x, p.y, r.transform->positionZ()});
    r.transform->SetRotation(rot);
    // Keep what the transform reads back: with a parent the round trip may round.
    const physics_detail::WorldPose pose = physics_detail::WorldPoseOf(*r.transform);
    r.lastPosition = pose.position;
    r.lastRotation = pose.rotation;
    CaptureChain(*r.transform, impl_->ChainOf(r));
  }
}

void PhysicsWorld::SweepBullets() {
  // Box2D's continuous collision ignores sensors: a bullet may pass a small trigger between two
  // steps. Cast each bullet's shapes along its step and report the triggers it crossed that it
  // touched neither before nor after the step (those Box2D reports itself).
  for (BodyRecord* rp : impl_->bullets) {
    BodyRecord& r = *rp;
    b2Body* body = r.body;
    if (!body->IsEnabled()) continue;
    const b2Transform xf0 = r.preStep;
    const b2Transform xf1 = body->GetTransform();
    b2Vec2 travel = xf1.p - xf0.p;
    if (travel.LengthSquared() < 1e-12f) continue;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      if (f->IsSensor()) continue;
      const b2Shape* shape = f->GetShape();
      for (int32 child = 0; child < shape->GetChildCount(); ++child) {
        b2AABB a0, a1, box;
        shape->ComputeAABB(&a0, xf0, child);
        shape->ComputeAABB(&a1, xf1, child);
        box.Combine(a0, a1);
        struct Query : b2QueryCallback {
          std::vector<b2Fixture*>* found = nullptr;
          bool ReportFixture(b2Fixture* g) override {
            if (g->IsSensor()) found->push_back(g);
            return true;
          }
        } query;
        query.found = &impl_->sweepFound;
        query.found->clear();
        // Most steps pass no trigger at all: then the query would find nothing to cast at.
        if (!impl_->QueryMayFindTrigger(*world_, sharedBody_, body, box)) continue;
        world_->QueryAABB(&query, box);
        b2DistanceProxy mover;
        mover.Set(shape, child);
        for (b2Fixture* g : *query.found) {
          b2Body* other = g->GetBody();
          if (other == body || !other->IsEnabled()) continue;
          const b2Filter& fa = f->GetFilterData();
          const b2Filter& fb = g->GetFilterData();
          if ((fa.maskBits & fb.categoryBits) == 0 || (fb.maskBits & fa.categoryBits) == 0)
            continue;
          const b2Shape* target = g->GetShape();
          const b2Transform& xfo = other->GetTransform();
          for (int32 gc = 0; gc < target->GetChildCount(); ++gc) {
            // The shape's box holds it where it stands (Box2D keeps it so), and shapes whose
            // boxes are apart do not overlap: Box2D's own test would say so.
            const b2AABB& there = g->GetAABB(gc);
            if (BoxesMeet(a0, there) && b2TestOverlap(shape, child, target, gc, xf0, xfo)) continue;
            if (BoxesMeet(a1, there) && b2TestOverlap(shape, child, target, gc, xf1, xfo)) continue;
            b2ShapeCastInput in;
            in.proxyA.Set(target, gc);
            in.proxyB = mover;
            in.transformA = xfo;
            in.transformB = xf0;
            in.translationB = travel;
            b2ShapeCastOutput out;
            if (!b2ShapeCast(&out, &in) || out.lambda > 1.0f) continue;
            ContactEvent begin;
            begin.begin = true;
            begin.sensor = true;
            begin.a = ColliderOf(f);
            begin.b = ColliderOf(g);
            ContactEvent end = begin;
            end.begin = false;
            impl_->events.push_back(std::move(begin));
            impl_->events.push_back(std::move(end));
            break;
          }
        }
      }
    }
  }
}

void PhysicsWorld::Step(float dt) {
  // By index: catching up may not add or remove any, but a list walked must not move.
  for (size_t i = 0; i < impl_->beforeStep.size(); ++i) impl_->beforeStep[i]->BeforeStep();
  RebuildStaleColliders();
  // Layers are plain fields on objects: a changed one is picked up here, before the step.
  if (LayersChanged()) RefilterAll();
  PushTransforms(dt);
  stepping_ = true;
  world_->Step(dt, velocityIterations, positionIterations);
  stepping_ = false;
  SweepBullets();
  PullTransforms();
  ++steps_;
  Dispatch(true);
}

void PhysicsWorld::DispatchNow() {
  if (!stepping_) Dispatch(false);
}

// ---------------------------------------------------------------- dispatch

namespace {

// The components that hear about a collider's contacts: those on its object and, when its
// body sits on a parent, those on the body's object.
// Into `out`, which one dispatch reuses for every call.
void Receivers(Collider2D& c, std::vector<Component*>& out) {
  out.clear();
  GameObject& go = c.gameObject();
  if (!go.activeInHierarchy()) return;
  // What GetComponents<Component> lists, without a list of its own.
  auto add = [&out](const GameObject& object) {
    for (const auto& comp : object.components())
      if (!comp->destroyed()) out.push_back(comp.get());
  };
  add(go);
  if (Rigidbody2D* rb = c.attachedRigidbody(); rb && &rb->gameObject() != &go)
    add(rb->gameObject());
}

Collision2D MakeCollision(const ContactEvent& e, Collider2D& self, Collider2D& other,
                          bool selfIsA) {
  Collision2D c;
  c.collider = &other;
  c.otherCollider = &self;
  c.rigidbody = other.attachedRigidbody();
  c.otherRigidbody = self.attachedRigidbody();
  c.gameObject = &other.gameObject();
  c.transform = &other.transform();
  Vector2 vSelf = selfIsA ? e.velocityA : e.velocityB;
  Vector2 vOther = selfIsA ? e.velocityB : e.velocityA;
  c.relativeVelocity = vSelf - vOther;
  Vector2 n = selfIsA ? -e.normal : e.normal;  // Box2D's normal points from A to B
  for (size_t i = 0; i < e.points.size(); ++i) {
    ContactPoint2D p;
    p.point = e.points[i];
    p.normal = n;
    p.separation = e.separations[i];
    p.otherCollider = &self;
    p.collider = &other;
    c.contacts.push_back(p);
  }
  return c;
}

}  // namespace

void PhysicsWorld::Dispatch(bool afterStep) {
  if (dispatching_) return;  // a callback ended contacts: they go out with the next dispatch
  dispatching_ = true;
  auto& pairs = impl_->pairs;
  if (impl_->events.empty() &&
      std::none_of(pairs.begin(), pairs.end(), [](const TouchingPair& p) { return p.sensor; })) {
    dispatching_ = false;
    return;  // nothing began, ended or stays
  }
  // A collider freed before its end was delivered can never exit; forget its pairs.
  std::erase_if(pairs, [](const TouchingPair& p) { return !p.a.get() || !p.b.get(); });
  for (auto& p : pairs) {
    p.startCount = p.count;
    p.enteredThisStep = false;
    p.hasBegin = false;
  }
  // The step's events move to a buffer of their own: callbacks may record more meanwhile.
  std::vector<ContactEvent>& events = impl_->dispatched;
  events.swap(impl_->events);

  // Count shape contacts per collider pair, in the order Box2D reported them.
  for (auto& e : events) {
    Collider2D* a = e.a.get();
    Collider2D* b = e.b.get();
    if (!a || !b) continue;
    uint64_t sa = a->serial(), sb = b->serial();
    bool swap = sb < sa;
    if (swap) std::swap(sa, sb);
    auto it = std::find_if(pairs.begin(), pairs.end(), [&](const TouchingPair& p) {
      return p.serialA == sa && p.serialB == sb && p.sensor == e.sensor;
    });
    if (it == pairs.end()) {
      if (!e.begin) continue;  // an end for a pair never seen (already dropped)
      TouchingPair p;
      p.a = swap ? e.b : e.a;
      p.b = swap ? e.a : e.b;
      p.serialA = sa;
      p.serialB = sb;
      p.sensor = e.sensor;
      pairs.push_back(std::move(p));
      it = std::prev(pairs.end());
    }
    if (e.begin) {
      ++it->count;
      if (it->startCount == 0 && !it->hasBegin) {
        it->hasBegin = true;
        it->firstBegin = e;
        // Keep the event in the pair's order (a, b).
        if (swap) {
          std::swap(it->firstBegin.a, it->firstBegin.b);
          std::swap(it->firstBegin.velocityA, it->firstBegin.velocityB);
          it->firstBegin.normal = -it->firstBegin.normal;
        }
      }
    } else {
      it->count = std::max(0, it->count - 1);
    }
  }

  // Enter / exit per pair; a list copy so callbacks may add contacts freely.
  using Call = DispatchCall;
  std::vector<Call>& calls = impl_->calls;
  calls.clear();
  for (size_t i = 0; i < pairs.size(); ++i) {
    TouchingPair& p = pairs[i];
    if (p.startCount == 0 && p.hasBegin) {
      calls.push_back({p.sensor ? Call::Enter : Call::Collide, i});
      if (p.sensor && p.count == 0) calls.push_back({Call::Exit, i});
    } else if (p.startCount > 0 && p.count == 0) {
      if (p.sensor) calls.push_back({Call::Exit, i});
    } else if (afterStep && p.startCount > 0 && p.count > 0 && p.sensor) {
      calls.push_back({Call::Stay, i});
    }
  }
  // Copy the pairs the calls need before running any callback (they may end more contacts).
  std::vector<TouchingPair>& snapshot = impl_->snapshot;
  snapshot.clear();
  size_t copied = pairs.size();  // the pair copied last; an enter and its exit share one
  for (Call& call : calls) {
    if (call.pair != copied) {
      copied = call.pair;
      snapshot.push_back(pairs[copied]);
    }
    call.pair = snapshot.size() - 1;
  }
  std::erase_if(pairs, [](const TouchingPair& p) { return p.count == 0; });

  std::vector<Component*>& receivers = impl_->receivers;
  for (const Call& call : calls) {
    const TouchingPair& p = snapshot[call.pair];
    Collider2D* a = p.a.get();
    Collider2D* b = p.b.get();
    if (!a || !b) continue;
    bool aliveA = IsAlive(a), aliveB = IsAlive(b);
    auto deliver = [&](Collider2D& self, Collider2D& other, bool selfIsA) {
      Receivers(self, receivers);
      for (Component* r : receivers) {
        switch (call.kind) {
          case Call::Enter: r->OnTriggerEnter2D(other); break;
          case Call::Exit: r->OnTriggerExit2D(other); break;
          case Call::Stay: r->OnTriggerStay2D(other); break;
          case Call::Collide: {
            Collision2D c = MakeCollision(p.firstBegin, self, other, selfIsA);
            r->OnCollisionEnter2D(c);
            break;
          }
        }
      }
    };
    if (aliveA) deliver(*a, *b, true);
    if (aliveB && p.b.get() && p.a.get()) deliver(*b, *a, false);
  }
  events.clear();
  snapshot.clear();
  dispatching_ = false;
}

// ---------------------------------------------------------------- queries

namespace {

bool Selected(const b2Fixture* f, LayerMask mask, QueryTriggers triggers) {
  if (f->IsSensor() && triggers == QueryTriggers::Ignore) return false;
  if (!f->GetBody()->IsEnabled()) return false;
  Collider2D* c = ColliderOf(f);
  if (!c) return false;
  return (f->GetFilterData().categoryBits & mask.value) != 0;
}

std::vector<Collider2D*> Unique(std::vector<Collider2D*> list) {
  std::stable_sort(list.begin(), list.end(),
                   [](Collider2D* a, Collider2D* b) { return a->serial() < b->serial(); });
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

}  // namespace

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vector2 point, float radius, LayerMask mask,
                                                        QueryTriggers triggers) const {
  b2CircleShape circle;
  circle.m_p = ToB2(point);
  circle.m_radius = std::max(radius, 0.0f);
  b2Transform identity;
  identity.SetIdentity();
  b2AABB box;
  box.lowerBound = ToB2(point - Vector2{radius, radius});
  box.upperBound = ToB2(point + Vector2{radius, radius});
  struct Query : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
      found.push_back(f);
      return true;
    }
  } query;
  world_->QueryAABB(&query, box);
  std::vector<Collider2D*> out;
  for (b2Fixture* f : query.found) {
    if (!Selected(f, mask, triggers)) continue;
    const b2Shape* s = f->GetShape();
    for (int32 i = 0; i < s->GetChildCount(); ++i) {
      if (b2TestOverlap(&circle, 0, s, i, identity, f->GetBody()->GetTransform())) {
        out.push_back(ColliderOf(f));
        break;
      }
    }
  }
  return Unique(std::move(out));
}

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vector2 point, LayerMask mask,
                                                       QueryTriggers triggers) const {
  b2AABB box;
  box.lowerBound = ToB2(point - Vector2{1e-4f, 1e-4f});
  box.upperBound = ToB2(point + Vector2{1e-4f, 1e-4f});
  struct Query : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
      found.push_back(f);
      return true;
    }
  } query;
  world_->QueryAABB(&query, box);
  std::vector<Collider2D*> out;
  for (b2Fixture* f : query.found)
    if (Selected(f, mask, triggers) && f->TestPoint(ToB2(point))) out.push_back(ColliderOf(f));
  return Unique(std::move(out));
}

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vector2 origin, Vector2 direction,
                                                   float distance, LayerMask mask,
                                                   QueryTriggers triggers) const {
  std::vector<RaycastHit2D> hits;
  Vector2 dir = direction.Normalized();
  if (dir == Vector2{} || !(distance > 0)) return hits;
  // Box2D needs a finite segment; nothing in a course is this far away.
  constexpr float kFar = 1.0e5f;
  float length = std::isfinite(distance) ? std::min(distance, kFar) : kFar;
  Vector2 end = origin + dir * length;
  struct Cast : b2RayCastCallback {
    LayerMask mask;
    QueryTriggers triggers;
    float length = 0;
    std::vector<RaycastHit2D>* hits = nullptr;
    std::vector<uint64_t> order;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
      if (!Selected(f, mask, triggers)) return -1;  // not this one; keep going
      RaycastHit2D h;
      h.collider = ColliderOf(f);
      h.rigidbody = h.collider->attachedRigidbody();
      h.transform = &h.collider->transform();
      h.point = FromB2(point);
      h.normal = FromB2(normal);
      h.fraction = fraction;
      h.distance = fraction * length;
      hits->push_back(h);
      return 1;  // all hits; sorted afterwards
    }
  } cast;
  cast.mask = mask;
  cast.triggers = triggers;
  cast.length = length;
  cast.hits = &hits;
  world_->RayCast(&cast, ToB2(origin), ToB2(end));
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->serial() < b.collider->serial();
  });
  // One hit per collider (its nearest shape).
  std::vector<RaycastHit2D> unique;
  for (auto& h : hits)
    if (std::none_of(unique.begin(), unique.end(),
                     [&](const RaycastHit2D& u) { return u.collider == h.collider; }))
      unique.push_back(h);
  return unique;
}

// ---------------------------------------------------------------- PhysicsSystem

PhysicsSystem::PhysicsSystem() {
  updateOrder = -100;  // before other systems' fixed steps
  layerNames[0] = "Default";
  // Contact callbacks run inside the frame's pass over the systems; a tween or animator made
  // there must not add a system to the list being walked, so these exist from the start.
  if (App* app = App::Current()) {
    app->GetSystem<TweenSystem>();
    app->GetSystem<AnimatorSystem>();
  }
}

PhysicsWorld* PhysicsSystem::WorldOf(Scene& scene, KnownWorld& known) {
  // A world lives as long as its scene's service, so while it is alive it is still the one that
  // scene holds. A scene found without one has none until a world is made somewhere.
  const uint64_t made = worldsMade.load(std::memory_order_relaxed);
  if (known.scene == &scene && (known.world ? !known.alive.expired() : known.made == made))
    return known.world;
  PhysicsWorld* world = scene.FindService<PhysicsWorld>();
  known = {&scene, world, world ? std::weak_ptr<int>(world->alive()) : std::weak_ptr<int>(), made};
  return world;
}

void PhysicsSystem::FixedStep(float dt) {
  App& app = App::Get();
  if (auto* w = WorldOf(app.persistentScene(), persistent_)) w->Step(dt);
  if (auto* w = WorldOf(app.activeScene(), active_)) w->Step(dt);
}

}  // namespace engine
