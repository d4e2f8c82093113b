#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

class b2Body;
class b2Fixture;
class b2Shape;
struct b2Transform;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

/// Surface of a collider. Box2D mixes two surfaces as Unity does: friction as the square root
/// of the product, bounciness as the larger of the two.
struct PhysicsMaterial2D {
  float friction = 0.4f;
  float bounciness = 0;
  bool operator==(const PhysicsMaterial2D&) const = default;
};

/// World-space axis-aligned bounds.
struct Bounds2D {
  Vector2 min;
  Vector2 max;
  Vector2 center() const { return (min + max) * 0.5f; }
  Vector2 size() const { return max - min; }
};

/// Base of every shape. The collider joins the Rigidbody2D on its object or its nearest parent
/// with one; with none it is static, on a body of its own that follows its transform.
/// Enabling and disabling the component (or its object) adds and removes the shapes; a trigger
/// that loses a shape this way reports the exit.
///
/// Shapes are made in the body's space from the collider's transform (position, rotation and
/// scale relative to the body); when that changes (a beam scaled longer, a child moved on its
/// body) they are made again before the next step.
///
/// A collider that never moves may instead put its shapes on the world's shared static body
/// (SetOnSharedBody): a course's hundreds of tile triggers then cost no body each. Each shape
/// still reports as this collider's own.
class Collider2D : public Component {
 public:
  Collider2D();
  ~Collider2D() override;

  /// A trigger (a Box2D sensor) reports enter / stay / exit and never pushes anything.
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool value);
  /// Centre of the shape in the collider's local space.
  Vector2 offset() const { return offset_; }
  void SetOffset(Vector2 value);
  const PhysicsMaterial2D& sharedMaterial() const { return material_; }
  void SetMaterial(PhysicsMaterial2D material);
  float friction() const { return material_.friction; }
  float bounciness() const { return material_.bounciness; }
  /// Used only to place the centre of mass between shapes; the body keeps its chosen mass.
  float density() const { return density_; }
  void SetDensity(float value);

  /// With no Rigidbody2D above it, the shapes go on the world's shared static body, placed where
  /// the transform is when they are made, exactly where a body of their own would hold them.
  /// They stay there: moving the transform afterwards does not move them (changing a setting,
  /// or disabling and enabling, places them again). A Rigidbody2D above it takes precedence.
  bool onSharedBody() const { return onSharedBody_; }
  void SetOnSharedBody(bool value);

  Rigidbody2D* attachedRigidbody() const { return rigidbody_; }
  Bounds2D bounds() const;
  /// True when the world point lies inside one of the shapes (always false for edges).
  bool OverlapPoint(Vector2 point) const;
  /// True when the two colliders' shapes touch now.
  bool IsTouching(const Collider2D& other) const;
  /// Number of Box2D shapes this collider holds now (0 while disabled).
  int shapeCount() const { return static_cast<int>(fixtures_.size()); }

  /// Rebuilds the shapes from the current settings and transform.
  void Refresh();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // --- engine side ---
  const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }
  /// True when the collider's scale or its place relative to its body changed since its shapes
  /// were made; the world then rebuilds them before the next step.
  bool ShapesStale() const;
  /// Makes the shapes again on the same body.
  void RebuildShapes();
  /// Forgets the shapes without touching Box2D (their body is already gone).
  void DropFixtures();
  /// The Rigidbody2D this collider belongs to: on its object or the nearest parent with one.
  Rigidbody2D* FindRigidbody() const;
  /// Order of creation in the world; ties in queries go to the older collider.
  uint64_t serial() const { return serial_; }

 protected:
  /// Appends the collider's shapes in body space; `toBody` maps a collider-local point to the
  /// body's space and `scale` is the collider's scale relative to the body.
  struct ShapeSink {
    virtual ~ShapeSink() = default;
    virtual void Add(const b2Shape& shape) = 0;
  };
  struct BodySpace {
    Vector2 origin;  // collider local (0,0) in body space
    Vector2 axisX;   // collider local +x (scaled) in body space
    Vector2 axisY;   // collider local +y (scaled) in body space
    float radiusScale = 1;
    Vector2 Map(Vector2 local) const { return origin + axisX * local.x + axisY * local.y; }
  };
  virtual void BuildShapes(const BodySpace& space, ShapeSink& sink) const = 0;
  /// Subclasses call this when one of their settings changes.
  void ShapeChanged();
  /// A collider whose shapes follow something besides its transform (a tilemap's cells) may ask
  /// to be called before each physics step of its world, to catch up with it, instead of
  /// ticking every fixed step.
  virtual void BeforeStep() {}
  void CallBeforeEachStep(bool on);

 private:
  friend class PhysicsWorld;
  friend class Rigidbody2D;
  void CreateFixtures();
  void DestroyFixtures();
  /// `inWorld` carries the shapes from the body space of `bodyTransform` into the world (the
  /// shared static body's space) with the pose a body there would have.
  void AddShapes(b2Body* body, const Transform& bodyTransform, bool inWorld = false);
  /// Puts the shapes the settings give in `space` into the fixtures the collider has; false
  /// (and nothing changed) when they do not match one for one.
  bool ReshapeInPlace(b2Body* body, const BodySpace& space);
  /// `bodyPose`, when given, receives the pose Box2D would give a body at `bodyTransform`.
  BodySpace ComputeSpace(const Transform& bodyTransform, b2Transform* bodyPose = nullptr) const;
  b2Body* OwnStaticBody();
  bool Dying() const;

  bool isTrigger_ = false;
  bool onSharedBody_ = false;
  Vector2 offset_;
  PhysicsMaterial2D material_;
  float density_ = 1;
  Rigidbody2D* rigidbody_ = nullptr;
  b2Body* ownBody_ = nullptr;  // the static body of a collider with no Rigidbody2D
  std::vector<b2Fixture*> fixtures_;
  std::weak_ptr<int> worldAlive_;
  PhysicsWorld* world_ = nullptr;
  uint64_t serial_ = 0;
  bool enabledHook_ = false;  // between OnEnable and OnDisable
  bool builtEmpty_ = false;   // enabled, but its settings gave no shape
  BodySpace builtSpace_;
  mutable BodySpace staleSpace_;  // what ShapesStale found, for the rebuild after it
  mutable bool staleSpaceKnown_ = false;
  static constexpr size_t kNoLayerWatch = static_cast<size_t>(-1);
  size_t layerWatch_ = kNoLayerWatch;   // its place in the world's watched layers
  size_t sensorWatch_ = kNoLayerWatch;  // its place among the world's triggers off the shared body
  bool sharedSensor_ = false;           // a trigger with shapes on the shared body
};

class CircleCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r);

 protected:
  void BuildShapes(const BodySpace& space, ShapeSink& sink) const override;

 private:
  float radius_ = 0.5f;
};

class BoxCollider2D : public Collider2D {
 public:
  Vector2 size() const { return size_; }
  void SetSize(Vector2 s);
  /// Rounds the corners by this radius (the box grows by it).
  float edgeRadius() const { return edgeRadius_; }
  void SetEdgeRadius(float r);

 protected:
  void BuildShapes(const BodySpace& space, ShapeSink& sink) const override;

 private:
  Vector2 size_{1, 1};
  float edgeRadius_ = 0;
};

/// A filled polygon, convex or not (non-convex outlines are cut into convex pieces).
/// Points are in local space, in either winding; a path needs at least three points.
class PolygonCollider2D : public Collider2D {
 public:
  const std::vector<Vector2>& points() const { return points_; }
  void SetPoints(std::vector<Vector2> points);

 protected:
  void BuildShapes(const BodySpace& space, ShapeSink& sink) const override;

 private:
  std::vector<Vector2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

/// A line strip (a Box2D chain): open, or closed into a loop. Edges collide on both sides.
class EdgeCollider2D : public Collider2D {
 public:
  const std::vector<Vector2>& points() const { return points_; }
  void SetPoints(std::vector<Vector2> points);
  bool loop() const { return loop_; }
  void SetLoop(bool value);

 protected:
  void BuildShapes(const BodySpace& space, ShapeSink& sink) const override;

 private:
  std::vector<Vector2> points_{{-0.5f, 0}, {0.5f, 0}};
  bool loop_ = false;
};

}  // namespace engine
