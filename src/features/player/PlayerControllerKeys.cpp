// The player's keys: what PlayerKeyMap says each one means, done on the controller.
#include "features/player/PlayerController.h"

namespace solvane {

PlayerAction PlayerController::actionFor(int key, int modifiers) const {
    const PlayerAction action = player_keys::actionFor(key, modifiers);
    // Without a list to show, the key is left to the window.
    return action == PlayerAction::ChannelList && !canSwitchChannels() ? PlayerAction::None : action;
}

bool PlayerController::handlesKey(int key, int modifiers) const {
    if (m_channelListOpen && player_keys::listActionFor(key, modifiers) != ChannelListAction::None) {
        return true;
    }
    return actionFor(key, modifiers) != PlayerAction::None;
}

bool PlayerController::handleKey(int key, int modifiers) {
    if (m_closed) {
        return false;
    }
    if (m_channelListOpen) {
        const ChannelListAction listAction = player_keys::listActionFor(key, modifiers);
        if (listAction != ChannelListAction::None) {
            actOnList(listAction);
            return true;
        }
    }
    showControls();
    const PlayerAction action = actionFor(key, modifiers);
    act(action);
    return action != PlayerAction::None;
}

void PlayerController::act(PlayerAction action) {
    switch (action) {
    case PlayerAction::None:
        break;
    case PlayerAction::PlayPause:
        playOrPause();
        break;
    case PlayerAction::SeekBack:
        seekBy(-player_keys::seekSeconds);
        break;
    case PlayerAction::SeekForward:
        seekBy(player_keys::seekSeconds);
        break;
    case PlayerAction::VolumeUp:
        changeVolume(player_keys::volumeStep);
        break;
    case PlayerAction::VolumeDown:
        changeVolume(-player_keys::volumeStep);
        break;
    case PlayerAction::Mute:
        toggleMute();
        break;
    case PlayerAction::FullScreen:
        toggleFullScreen();
        break;
    case PlayerAction::Escape:
        escape();
        break;
    case PlayerAction::PreviousChannel:
        previousChannel();
        break;
    case PlayerAction::NextChannel:
        nextChannel();
        break;
    case PlayerAction::ChannelList:
        openChannelList();
        break;
    }
}

} // namespace solvane
