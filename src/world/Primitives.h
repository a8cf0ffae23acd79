#pragma once
#include "platform/engine/Engine.h"

// Stock shapes made in code, with a collider of their shape, as a root of the active scene
// (or under `parent`) at the origin, each with a Visual of its shape in the default material:
//   Cylinder  "Cylinder", 2 m tall, 0.5 m radius, a capsule collider of the same size
//   Plane     "Plane", 10 m by 10 m facing up, a two-triangle mesh collider
enum class PrimitiveType { Cylinder, Plane };

pk::SceneObject& createPrimitive(PrimitiveType type, pk::SceneObject* parent = nullptr);
