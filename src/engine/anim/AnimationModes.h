#pragma once
// The modes animations play in, as scripts pass them (their numbers are what scripts see).
namespace hearth::engine {

// What a clip does past its end: stop at the end (Once, Clamp), start over (Loop), run back and forth
// (PingPong), or hold the last pose and keep playing (ClampForever). Default takes the clip's own mode.
enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };
// Whether a playing state replaces the others' curves (Blend) or adds to them (Additive).
enum class AnimationBlendMode { Blend = 0, Additive = 1 };
// PlayQueued: after the others finish, or at once.
enum class QueueMode { CompleteOthers = 0, PlayNow = 2 };
// Play: stops the states of the same layer, or all states.
enum class PlayMode { StopSameLayer = 0, StopAll = 4 };

} // namespace hearth::engine
