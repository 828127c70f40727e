#include "features/player/PlayerKeyMap.h"

#include <Qt>

namespace solvane::player_keys {

namespace {
struct Binding {
    int key;
    PlayerAction action;
};
// Page up/down are the remote-control way to change channels, minus/plus the keyboard's
// (with or without the keypad or shift).
constexpr Binding bindings[] = {
    {Qt::Key_Space, PlayerAction::PlayPause},        {Qt::Key_Left, PlayerAction::SeekBack},
    {Qt::Key_Right, PlayerAction::SeekForward},      {Qt::Key_Up, PlayerAction::VolumeUp},
    {Qt::Key_Down, PlayerAction::VolumeDown},        {Qt::Key_M, PlayerAction::Mute},
    {Qt::Key_F, PlayerAction::FullScreen},           {Qt::Key_Escape, PlayerAction::Escape},
    {Qt::Key_PageUp, PlayerAction::PreviousChannel}, {Qt::Key_Minus, PlayerAction::PreviousChannel},
    {Qt::Key_PageDown, PlayerAction::NextChannel},   {Qt::Key_Plus, PlayerAction::NextChannel},
    {Qt::Key_L, PlayerAction::ChannelList},
};

struct ListBinding {
    int key;
    ChannelListAction action;
};
constexpr ListBinding listBindings[] = {
    {Qt::Key_Up, ChannelListAction::Up},         {Qt::Key_Down, ChannelListAction::Down},
    {Qt::Key_PageUp, ChannelListAction::PageUp}, {Qt::Key_PageDown, ChannelListAction::PageDown},
    {Qt::Key_Home, ChannelListAction::First},    {Qt::Key_End, ChannelListAction::Last},
    {Qt::Key_Return, ChannelListAction::Choose}, {Qt::Key_Enter, ChannelListAction::Choose},
    {Qt::Key_Escape, ChannelListAction::Close},  {Qt::Key_L, ChannelListAction::Close},
};

bool windowCombination(int modifiers) {
    return modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}
} // namespace

PlayerAction actionFor(int key, int modifiers) {
    // Combinations belong to the window (Alt+Left is Back).
    if (windowCombination(modifiers)) {
        return PlayerAction::None;
    }
    for (const Binding& b : bindings) {
        if (b.key == key) {
            return b.action;
        }
    }
    return PlayerAction::None;
}

ChannelListAction listActionFor(int key, int modifiers) {
    if (windowCombination(modifiers)) {
        return ChannelListAction::None;
    }
    for (const ListBinding& b : listBindings) {
        if (b.key == key) {
            return b.action;
        }
    }
    return ChannelListAction::None;
}

} // namespace solvane::player_keys
