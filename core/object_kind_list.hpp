#pragma once

// The kinds of level objects: KIND(id, Name, "summary"), one line per kind. The `_id` of a
// placed object is stored in level files, local level files, uploads and matches: never
// renumber, never reuse. Play binds each kind to its template (play/objects/object_kinds.cpp);
// the level check and the server know the ids from here.
#define GOLF_OBJECT_KINDS(KIND)                                                          \
  KIND(0, Ball, "Where the ball starts; builds the ball itself")                         \
  KIND(1, Hole, "The goal: a ball that enters its trigger is holed")                     \
  KIND(2, Vortex, "A whirl that pulls a ball over it towards its centre")                \
  KIND(3, Oven, "A hot plate on a heat cycle; hot, it sends the ball back")              \
  KIND(4, Cannon, "Swallows the ball and fires it on a tap, turning in 45-degree steps") \
  KIND(5, Shooter, "A turret firing bullets that send the ball back")                    \
  KIND(6, Door, "A gate that opens when every key of its colour is taken")               \
  KIND(7, Key, "Taken by a ball; counts for every door of its colour")                   \
  KIND(8, Lever, "Switches the objects of its colour each time a ball touches it")       \
  KIND(9, FloorLightSwitch, "A floor button that switches its colour once")              \
  KIND(10, Portal, "Sends a ball to the other portal of its colour")                     \
  KIND(11, LaserRay,                                                                     \
       "A switchable beam to the first solid thing; touching it sends the ball back")    \
  KIND(12, RunningMachine, "A switchable conveyor belt that speeds the ball along it")   \
  KIND(13, TriangleBlock, "A switchable wedge that deflects the ball by 90 degrees")     \
  KIND(14, TwoStatesBlock, "A block raised (solid) or lowered (flat) by switches")       \
  KIND(15, Spikes, "A floor hazard that sends the ball back")                            \
  KIND(16, BrakebleBlock, "A force-field block that gives way after one hit")            \
  KIND(17, MovingBlock, "A block a hard hit pushes one cell onto free floor")            \
  KIND(18, Coin, "A star to collect for the level's all-coins result")
