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
    ChannelList,
};

// What a key does while the side list of channels is open. The arrows move through the list
// there; keys it leaves alone keep their player meaning.
enum class ChannelListAction {
    None,
    Up,
    Down,
    PageUp,
    PageDown,
    First,
    Last,
    Choose,
    Close,
};

namespace player_keys {

// How far the arrows seek and how much the volume keys change.
constexpr int seekSeconds = 10;
constexpr int volumeStep = 5;

// The action of a key (Qt::Key) with these modifiers (Qt::KeyboardModifiers); None for a
// key the player leaves to the window.
PlayerAction actionFor(int key, int modifiers);
// The same while the channel list is open.
ChannelListAction listActionFor(int key, int modifiers);
// How many rows Page up and Page down move through the channel list.
constexpr int listPage = 8;

} // namespace player_keys

} // namespace solvane
