#pragma once

namespace solvane {

// What a key does in the player. The arrows mean time and loudness, not directions on
// screen, so they are the same in a right-to-left layout.
enum class PlayerAction {
    None,
    PlayPause,
    SeekBack,
    SeekForward,
    VolumeUp,
    VolumeDown,
    Mute,
    FullScreen,
    Escape,
    PreviousChannel,
    NextChannel,
};

namespace player_keys {

// How far the arrows seek and how much the volume keys change.
constexpr int seekSeconds = 10;
constexpr int volumeStep = 5;

// The action of a key (Qt::Key) with these modifiers (Qt::KeyboardModifiers); None for a
// key the player leaves to the window.
PlayerAction actionFor(int key, int modifiers);

} // namespace player_keys

} // namespace solvane
