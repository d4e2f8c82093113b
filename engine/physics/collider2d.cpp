#include "engine/physics/collider2d.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "engine/physics/box2d_convert.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/physics/transform_pose.hpp"

namespace engine {

namespace {

// Box2D welds points closer than half a linear slop; keep well clear of that.
constexpr float kMinEdge = 2.0f * b2_linearSlop;

float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

float SignedArea(const Vector2* pts, size_t n) {
  float a = 0;
  for (size_t i = 0; i < n; ++i) a += Cross(pts[i], pts[(i + 1) % n]);
  return a * 0.5f;
}

float SignedArea(const std::vector<Vector2>& pts) { return SignedArea(pts.data(), pts.size()); }

bool IsConvex(const std::vector<Vector2>& pts) {
  // Counter-clockwise input: every turn must be to the left (or straight).
  size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    Vector2 a = pts[i], b = pts[(i + 1) % n], c = pts[(i + 2) % n];
    if (Cross(b - a, c - b) < -1e-7f) return false;
  }
  return true;
}

// Drops repeated points (and a closing point equal to the first).
std::vector<Vector2> Clean(const std::vector<Vector2>& in) {
  std::vector<Vector2> out;
  for (Vector2 p : in)
    if (out.empty() || Vector2::Distance(out.back(), p) > kMinEdge) out.push_back(p);
  while (out.size() > 1 && Vector2::Distance(out.front(), out.back()) <= kMinEdge) out.pop_back();
  return out;
}

bool PointInTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

// Ear clipping of a simple counter-clockwise polygon into triangles.
std::vector<std::array<Vector2, 3>> Triangulate(std::vector<Vector2> pts) {
  std::vector<std::array<Vector2, 3>> tris;
  size_t guard = pts.size() * pts.size() + 8;
  while (pts.size() > 3 && guard-- > 0) {
    size_t n = pts.size();
    bool clipped = false;
    for (size_t i = 0; i < n; ++i) {
      Vector2 a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
      if (Cross(b - a, c - b) <= 1e-9f) continue;  // reflex or flat corner
      bool empty = true;
      for (size_t j = 0; j < n && empty; ++j) {
        if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
        if (PointInTriangle(pts[j], a, b, c)) empty = false;
      }
      if (!empty) continue;
      tris.push_back({a, b, c});
      pts.erase(pts.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not a simple polygon; keep what was cut
  }
  if (pts.size() == 3) tris.push_back({pts[0], pts[1], pts[2]});
  return tris;
}

// A convex polygon of any size as Box2D polygons of at most eight vertices (a fan).
template <class Add>
void AddConvex(const std::vector<Vector2>& pts, Add add) {
  if (pts.size() <= static_cast<size_t>(b2_maxPolygonVertices)) {
    add(pts);
    return;
  }
  size_t start = 1;
  while (start + 1 < pts.size()) {
    std::vector<Vector2> piece{pts[0]};
    size_t end = std::min(pts.size() - 1, start + b2_maxPolygonVertices - 2);
    for (size_t i = start; i <= end; ++i) piece.push_back(pts[i]);
    add(piece);
    start = end;
  }
}

// b2PolygonShape::Set works out the hull of its points every time, and a course's hundreds of
// cells hand it the same four corners in their bodies' space. Set depends on its points alone,
// so the last points' shape is reused as it stands when the points are the same bits.
void SetPolygon(b2PolygonShape& poly, const b2Vec2* v, int n) {
  struct Last {
    b2Vec2 points[b2_maxPolygonVertices];
    int count = 0;
    b2PolygonShape shape;
  };
  thread_local Last last;
  const size_t bytes = sizeof(b2Vec2) * static_cast<size_t>(n);
  if (n == last.count && std::memcmp(v, last.points, bytes) == 0) {
    poly = last.shape;
    return;
  }
  poly.Set(v, n);
  std::memcpy(last.points, v, bytes);
  last.count = n;
  last.shape = poly;
}

template <class Sink>
bool AddPolygon(const Vector2* pts, size_t count, float radius, Sink& sink) {
  if (count < 3) return false;
  if (std::fabs(SignedArea(pts, count)) < 1e-6f) return false;
  b2Vec2 v[b2_maxPolygonVertices];
  int n = 0;
  for (size_t i = 0; i < count; ++i) v[n++] = ToB2(pts[i]);
  // Box2D quietly makes a unit box when the hull fails: refuse points it would weld.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (b2DistanceSquared(v[i], v[j]) <= kMinEdge * kMinEdge) return false;
  b2PolygonShape poly;
  SetPolygon(poly, v, n);
  if (radius > 0) poly.m_radius = radius;
  sink.Add(poly);
  return true;
}

using physics_detail::Cos;
using physics_detail::Sin;

// Points of a transform's space in the world, worked out as Transform::TransformPoint does,
// operation for operation, with each level's cosine and sine taken once for all the points.
class WorldMap {
 public:
  explicit WorldMap(const Transform& t) {
    for (const Transform* c = &t; c; c = c->parent()) {
      if (count_ == levels_.size()) {
        deep_ = &t;  // an unusually deep hierarchy: the transform's own way
        return;
      }
      const float r = c->localRotation() * kDeg2Rad;
      levels_[count_++] = {Cos(r),
                           Sin(r),
                           c->localScale(),
                           {c->localPosition().x, c->localPosition().y},
                           c->localRotation(),
                           c};
    }
  }
  // The place of `t` in the chain, or -1 when it is not in it (or the chain is too deep).
  int LevelOf(const Transform& t) const {
    if (deep_) return -1;
    for (size_t i = 0; i < count_; ++i)
      if (levels_[i].transform == &t) return static_cast<int>(i);
    return -1;
  }
  // What position() of the transform at `level` says, worked out as it works it out.
  Vector2 PositionAt(size_t level) const {
    Vector2 p = levels_[level].position;
    for (size_t i = level + 1; i < count_; ++i) p = Step(levels_[i], p);
    return p;
  }
  // What rotation() of the transform at `level` says: the sum from the root down, in its order.
  float RotationAt(size_t level) const {
    float degrees = levels_[count_ - 1].degrees;
    for (size_t i = count_ - 1; i > level; --i) degrees = degrees + levels_[i - 1].degrees;
    return degrees;
  }
  // Points in one walk down the levels, each worked out as TransformPoint works it out.
  template <size_t N>
  void ApplyAll(Vector2 (&points)[N]) const {
    if (deep_) {
      for (Vector2& p : points) p = deep_->TransformPoint(p);
      return;
    }
    for (size_t i = 0; i < count_; ++i)
      for (Vector2& p : points) p = Step(levels_[i], p);
  }

  struct Level {
    float c, s;
    Vector2 scale;
    Vector2 position;
    float degrees;
    const Transform* transform;
  };
  // One level of TransformPoint.
  static Vector2 Step(const Level& l, Vector2 p) {
    Vector2 scaled{p.x * l.scale.x, p.y * l.scale.y};
    return {scaled.x * l.c - scaled.y * l.s + l.position.x,
            scaled.x * l.s + scaled.y * l.c + l.position.y};
  }
  std::array<Level, 8> levels_;  // the first count_ are set
  size_t count_ = 0;
  const Transform* deep_ = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- Collider2D

Collider2D::Collider2D() { wantsUpdate = false; }

Collider2D::~Collider2D() {
  if (!worldAlive_.expired()) {
    world_->CallBeforeStep(this, false);
    DestroyFixtures();
    if (ownBody_) world_->DestroyBody(ownBody_);
  }
}

Rigidbody2D* Collider2D::FindRigidbody() const {
  // What GetComponentInParent finds. A Rigidbody2D is of no derived type, so an object can hold
  // one only in a component of exactly that type: comparing types is far cheaper than a cast of
  // every component of every ancestor, and a course has hundreds of colliders with none.
  for (const Transform* t = &transform(); t; t = t->parent()) {
    const GameObject& object = t->gameObject();
    for (const auto& c : object.components()) {
      const Component& component = *c;
      if (typeid(component) != typeid(Rigidbody2D)) continue;
      if (auto* body = object.GetComponent<Rigidbody2D>()) return body;
    }
  }
  return nullptr;
}

bool Collider2D::Dying() const {
  if (gameObject().destroyed()) return true;
  for (Collider2D* c : gameObject().GetComponents<Collider2D>())
    if (c == this) return false;
  return true;
}

void Collider2D::CallBeforeEachStep(bool on) {
  // Off never makes a world: a scene's teardown takes its world before its objects.
  if (!on) {
    if (world_ && !worldAlive_.expired()) world_->CallBeforeStep(this, false);
    return;
  }
  if (!world_ || worldAlive_.expired()) {
    world_ = &PhysicsWorld::Of(gameObject());
    worldAlive_ = world_->alive();
  }
  world_->CallBeforeStep(this, true);
}

void Collider2D::SetTrigger(bool value) {
  if (isTrigger_ == value) return;
  isTrigger_ = value;
  ShapeChanged();
}

void Collider2D::SetOnSharedBody(bool value) {
  if (onSharedBody_ == value) return;
  onSharedBody_ = value;
  ShapeChanged();
}

void Collider2D::SetOffset(Vector2 value) {
  if (offset_ == value) return;
  offset_ = value;
  ShapeChanged();
}

void Collider2D::SetMaterial(PhysicsMaterial2D material) {
  material_ = material;
  for (b2Fixture* f : fixtures_) {
    f->SetFriction(material.friction);
    f->SetRestitution(material.bounciness);
  }
}

void Collider2D::SetDensity(float value) {
  density_ = std::max(0.0f, value);
  ShapeChanged();
}

void Collider2D::ShapeChanged() {
  if (!fixtures_.empty() || isActiveAndEnabled()) Refresh();
}

void Collider2D::Refresh() {
  DestroyFixtures();
  if (enabledHook_ && isActiveAndEnabled()) CreateFixtures();
}

void Collider2D::OnEnable() {
  enabledHook_ = true;
  CreateFixtures();
}

void Collider2D::OnDisable() {
  enabledHook_ = false;
  DestroyFixtures();
}

void Collider2D::OnDestroy() {
  enabledHook_ = false;
  DestroyFixtures();
}

void Collider2D::DropFixtures() {
  fixtures_.clear();
  rigidbody_ = nullptr;
  if (world_ && !worldAlive_.expired()) world_->ForgetLayer(*this);
}

b2Body* Collider2D::OwnStaticBody() {
  if (ownBody_) return ownBody_;
  b2BodyDef def;
  def.type = b2_staticBody;
  Vector3 p = transform().position();
  def.position.Set(p.x, p.y);
  def.angle = transform().rotation() * kDeg2Rad;
  ownBody_ = world_->box2d().CreateBody(&def);
  world_->TrackBody(ownBody_, transform(), nullptr);
  return ownBody_;
}

void Collider2D::CreateFixtures() {
  if (!fixtures_.empty()) return;
  world_ = &PhysicsWorld::Of(gameObject());
  worldAlive_ = world_->alive();
  if (serial_ == 0) serial_ = world_->NextSerial();

  Rigidbody2D* rb = FindRigidbody();
  b2Body* body = nullptr;
  const Transform* bodyTransform = nullptr;
  if (rb) {
    body = rb->EnsureBody();
    bodyTransform = &rb->transform();
    if (ownBody_) {
      world_->DestroyBody(ownBody_);
      ownBody_ = nullptr;
    }
  } else if (onSharedBody_) {
    // The shapes are made as on a body of its own and carried by that body's pose into the
    // world, operation for operation as Box2D places a body's shapes: the same world points,
    // bit for bit, as that body would have held.
    AddShapes(world_->SharedStaticBody(), transform(), true);
    return;
  } else {
    body = OwnStaticBody();
    bodyTransform = &transform();
  }

  AddShapes(body, *bodyTransform);
  if (rb) {
    rigidbody_ = rb;
    rb->AttachCollider(this);
    rb->ApplyMass();
    // A collider on a child of its body may move on it; the world watches those.
    if (&rb->transform() != &transform()) world_->RegisterCollider(this);
  }
}

Collider2D::BodySpace Collider2D::ComputeSpace(const Transform& bodyTransform,
                                               b2Transform* bodyPose) const {
  // Collider space → world → body space. The body is the collider's own transform or one above
  // it, so its pose comes out of the same walk up the chain.
  const WorldMap map(transform());
  Vector2 bodyPos;
  float bodyDegrees;
  if (const int level = map.LevelOf(bodyTransform); level >= 0) {
    bodyPos = map.PositionAt(static_cast<size_t>(level));
    bodyDegrees = map.RotationAt(static_cast<size_t>(level));
  } else {
    Vector3 bp3 = bodyTransform.position();
    bodyPos = {bp3.x, bp3.y};
    bodyDegrees = bodyTransform.rotation();
  }
  float bodyRot = bodyDegrees * kDeg2Rad;
  // As Box2D sets a body's pose from its definition.
  if (bodyPose) bodyPose->Set(ToB2(bodyPos), bodyRot);
  float c = Cos(-bodyRot), s = Sin(-bodyRot);
  auto toBody = [&](Vector2 world) {
    Vector2 d = world - bodyPos;
    return Vector2{d.x * c - d.y * s, d.x * s + d.y * c};
  };
  Vector2 unit[3] = {{0, 0}, {1, 0}, {0, 1}};
  map.ApplyAll(unit);
  BodySpace space;
  space.origin = toBody(unit[0]);
  space.axisX = toBody(unit[1]) - space.origin;
  space.axisY = toBody(unit[2]) - space.origin;
  space.radiusScale = std::max(space.axisX.Magnitude(), space.axisY.Magnitude());
  return space;
}

bool Collider2D::ShapesStale() const {
  if (fixtures_.empty() && !builtEmpty_) return false;
  const Transform& bodyTransform = rigidbody_ ? rigidbody_->transform() : transform();
  BodySpace now = ComputeSpace(bodyTransform);
  auto near = [](Vector2 a, Vector2 b) { return (a - b).SqrMagnitude() < 1e-10f; };
  const bool stale = !near(now.origin, builtSpace_.origin) || !near(now.axisX, builtSpace_.axisX) ||
                     !near(now.axisY, builtSpace_.axisY);
  // The rebuild that follows in the same step takes this space rather than working it out again.
  staleSpace_ = now;
  staleSpaceKnown_ = stale;
  return stale;
}

void Collider2D::RebuildShapes() {
  b2Body* body = rigidbody_ ? rigidbody_->body() : ownBody_;
  if (!body || worldAlive_.expired()) return;
  const Transform& bodyTransform = rigidbody_ ? rigidbody_->transform() : transform();
  const bool known = staleSpaceKnown_;
  staleSpaceKnown_ = false;
  if (!ReshapeInPlace(body, known ? staleSpace_ : ComputeSpace(bodyTransform))) {
    for (b2Fixture* f : fixtures_) world_->DestroyFixture(f);
    fixtures_.clear();
    AddShapes(body, bodyTransform);
  }
  if (rigidbody_) rigidbody_->ApplyMass();
}

bool Collider2D::ReshapeInPlace(b2Body* body, const BodySpace& space) {
  // A collider that only grew or shrank (a pulsing coin, a beam drawn longer) keeps its
  // fixtures: the new geometry goes into them, so its contacts go on instead of ending and
  // beginning again, and Box2D allocates nothing. Circles and polygons only.
  constexpr size_t kMost = 4;  // pieces held on the stack; more are made anew
  if (fixtures_.empty() || fixtures_.size() > kMost) return false;
  struct Sink : ShapeSink {
    const std::vector<b2Fixture*>* fixtures = nullptr;
    size_t count = 0;
    bool fits = true;
    std::array<b2CircleShape, kMost> circles;
    std::array<b2PolygonShape, kMost> polygons;
    void Add(const b2Shape& shape) override {
      if (!fits || count >= fixtures->size()) {
        fits = false;
        return;
      }
      const b2Shape::Type type = (*fixtures)[count]->GetShape()->GetType();
      if (type != shape.GetType()) {
        fits = false;
      } else if (type == b2Shape::e_circle) {
        circles[count] = static_cast<const b2CircleShape&>(shape);
      } else if (type == b2Shape::e_polygon) {
        polygons[count] = static_cast<const b2PolygonShape&>(shape);
      } else {
        fits = false;
      }
      ++count;
    }
  } sink;
  sink.fixtures = &fixtures_;
  BuildShapes(space, sink);
  if (!sink.fits || sink.count != fixtures_.size()) return false;
  for (size_t i = 0; i < fixtures_.size(); ++i) {
    b2Shape* shape = fixtures_[i]->GetShape();
    if (shape->GetType() == b2Shape::e_circle)
      *static_cast<b2CircleShape*>(shape) = sink.circles[i];
    else
      *static_cast<b2PolygonShape*>(shape) = sink.polygons[i];
  }
  builtSpace_ = space;
  // The same pose again: the broad-phase boxes follow the new shapes.
  body->SetTransform(body->GetPosition(), body->GetAngle());
  return true;
}

void Collider2D::AddShapes(b2Body* body, const Transform& bodyTransform, bool inWorld) {
  b2Transform pose;
  BodySpace space = ComputeSpace(bodyTransform, inWorld ? &pose : nullptr);
  builtSpace_ = space;
  struct Sink : ShapeSink {
    Collider2D* self = nullptr;
    b2Body* body = nullptr;
    const b2Transform* place = nullptr;
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
    void Add(const b2Shape& shape) override {
      b2FixtureDef def;
      def.shape = place ? Placed(shape) : &shape;
      def.friction = self->material_.friction;
      def.restitution = self->material_.bounciness;
      def.restitutionThreshold = self->world_->velocityThreshold;
      def.density = self->density_;
      def.isSensor = self->isTrigger_;
      def.userData.pointer = reinterpret_cast<uintptr_t>(self);
      self->fixtures_.push_back(body->CreateFixture(&def));
    }
    // The shape moved by `place`; the normals turn with it.
    const b2Shape* Placed(const b2Shape& shape) {
      const b2Transform& xf = *place;
      switch (shape.GetType()) {
        case b2Shape::e_circle:
          circle = static_cast<const b2CircleShape&>(shape);
          circle.m_p = b2Mul(xf, circle.m_p);
          return &circle;
        case b2Shape::e_polygon:
          polygon = static_cast<const b2PolygonShape&>(shape);
          for (int32 i = 0; i < polygon.m_count; ++i) {
            polygon.m_vertices[i] = b2Mul(xf, polygon.m_vertices[i]);
            polygon.m_normals[i] = b2Mul(xf.q, polygon.m_normals[i]);
          }
          polygon.m_centroid = b2Mul(xf, polygon.m_centroid);
          return &polygon;
        case b2Shape::e_edge:
          edge = static_cast<const b2EdgeShape&>(shape);
          edge.m_vertex0 = b2Mul(xf, edge.m_vertex0);
          edge.m_vertex1 = b2Mul(xf, edge.m_vertex1);
          edge.m_vertex2 = b2Mul(xf, edge.m_vertex2);
          edge.m_vertex3 = b2Mul(xf, edge.m_vertex3);
          return &edge;
        default: return &shape;  // no collider makes chains
      }
    }
  } sink;
  sink.self = this;
  sink.body = body;
  sink.place = inWorld ? &pose : nullptr;
  BuildShapes(space, sink);
  builtEmpty_ = fixtures_.empty();
  world_->ApplyFilter(*this);
}

void Collider2D::DestroyFixtures() {
  if (worldAlive_.expired()) {
    fixtures_.clear();
    builtEmpty_ = false;
    ownBody_ = nullptr;
    rigidbody_ = nullptr;
    layerWatch_ = kNoLayerWatch;
    sensorWatch_ = kNoLayerWatch;
    sharedSensor_ = false;
    return;
  }
  for (b2Fixture* f : fixtures_) world_->DestroyFixture(f);
  fixtures_.clear();
  world_->UnregisterCollider(this);
  world_->ForgetLayer(*this);
  if (ownBody_) {
    world_->DestroyBody(ownBody_);
    ownBody_ = nullptr;
  }
  if (rigidbody_) {
    rigidbody_->DetachCollider(this);
    rigidbody_->ApplyMass();
    rigidbody_ = nullptr;
  }
  // A collider on its way out still exists during its hooks: deliver its exits now.
  if (Dying()) world_->DispatchNow();
}

Bounds2D Collider2D::bounds() const {
  Vector3 p = transform().position();
  Bounds2D b{{p.x, p.y}, {p.x, p.y}};
  bool first = true;
  for (const b2Fixture* f : fixtures_) {
    const b2Shape* shape = f->GetShape();
    for (int32 i = 0; i < shape->GetChildCount(); ++i) {
      b2AABB box;
      shape->ComputeAABB(&box, f->GetBody()->GetTransform(), i);
      if (first) {
        b = {FromB2(box.lowerBound), FromB2(box.upperBound)};
        first = false;
      } else {
        b.min = {std::min(b.min.x, box.lowerBound.x), std::min(b.min.y, box.lowerBound.y)};
        b.max = {std::max(b.max.x, box.upperBound.x), std::max(b.max.y, box.upperBound.y)};
      }
    }
  }
  return b;
}

bool Collider2D::OverlapPoint(Vector2 point) const {
  for (const b2Fixture* f : fixtures_)
    if (f->TestPoint(ToB2(point))) return true;
  return false;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
  for (const b2Fixture* f : fixtures_) {
    for (const b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next) {
      const b2Contact* contact = e->contact;
      if (!contact->IsTouching()) continue;
      const b2Fixture* a = contact->GetFixtureA();
      const b2Fixture* b = contact->GetFixtureB();
      if ((a == f && ColliderOf(b) == &other) || (b == f && ColliderOf(a) == &other)) return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- shapes

void CircleCollider2D::SetRadius(float r) {
  radius_ = std::max(r, 0.0f);
  ShapeChanged();
}

void CircleCollider2D::BuildShapes(const BodySpace& space, ShapeSink& sink) const {
  float r = radius_ * space.radiusScale;
  if (r <= kMinEdge) return;
  b2CircleShape circle;
  circle.m_p = ToB2(space.Map(offset()));
  circle.m_radius = r;
  sink.Add(circle);
}

void BoxCollider2D::SetSize(Vector2 s) {
  size_ = {std::max(s.x, 0.0f), std::max(s.y, 0.0f)};
  ShapeChanged();
}

void BoxCollider2D::SetEdgeRadius(float r) {
  edgeRadius_ = std::max(r, 0.0f);
  ShapeChanged();
}

void BoxCollider2D::BuildShapes(const BodySpace& space, ShapeSink& sink) const {
  Vector2 h = size_ * 0.5f, o = offset();
  const Vector2 pts[4] = {space.Map(o + Vector2{-h.x, -h.y}), space.Map(o + Vector2{h.x, -h.y}),
                          space.Map(o + Vector2{h.x, h.y}), space.Map(o + Vector2{-h.x, h.y})};
  AddPolygon(pts, 4, edgeRadius_ * space.radiusScale, sink);
}

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
  points_ = std::move(points);
  ShapeChanged();
}

void PolygonCollider2D::BuildShapes(const BodySpace& space, ShapeSink& sink) const {
  std::vector<Vector2> pts;
  for (Vector2 p : points_) pts.push_back(space.Map(offset() + p));
  pts = Clean(pts);
  if (pts.size() < 3) return;
  if (SignedArea(pts) < 0) std::reverse(pts.begin(), pts.end());
  auto add = [&](const std::vector<Vector2>& piece) {
    AddPolygon(piece.data(), piece.size(), 0, sink);
  };
  if (IsConvex(pts)) {
    AddConvex(pts, add);
    return;
  }
  for (auto& t : Triangulate(pts)) add({t[0], t[1], t[2]});
}

void EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
  points_ = std::move(points);
  ShapeChanged();
}

void EdgeCollider2D::SetLoop(bool value) {
  loop_ = value;
  ShapeChanged();
}

void EdgeCollider2D::BuildShapes(const BodySpace& space, ShapeSink& sink) const {
  std::vector<Vector2> pts;
  for (Vector2 p : points_) pts.push_back(space.Map(offset() + p));
  pts = Clean(pts);
  if (pts.size() < 2) return;
  size_t count = loop_ && pts.size() > 2 ? pts.size() : pts.size() - 1;
  for (size_t i = 0; i < count; ++i) {
    b2EdgeShape edge;
    edge.SetTwoSided(ToB2(pts[i]), ToB2(pts[(i + 1) % pts.size()]));
    sink.Add(edge);
  }
}

}  // namespace engine
