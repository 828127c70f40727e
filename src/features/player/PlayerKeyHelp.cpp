#include "features/player/PlayerKeyHelp.h"

#include "features/player/PlayerKeyMap.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeySequence>
#include <QStringList>
#include <QVariantMap>

namespace solvane {

namespace {

// The keys a player might answer, in the order the sheet names them.
constexpr int candidates[] = {
    Qt::Key_Space,
    Qt::Key_K,
    Qt::Key_Left,
    Qt::Key_Right,
    Qt::Key_J,
    Qt::Key_L,
    Qt::Key_Up,
    Qt::Key_Down,
    Qt::Key_M,
    Qt::Key_F,
    Qt::Key_F11,
    Qt::Key_Escape,
    Qt::Key_PageUp,
    Qt::Key_Minus,
    Qt::Key_PageDown,
    Qt::Key_Plus,
    Qt::Key_Equal,
    Qt::Key_Home,
    Qt::Key_End,
    Qt::Key_Comma,
    Qt::Key_Period,
    Qt::Key_BracketLeft,
    Qt::Key_BracketRight,
    Qt::Key_A,
    Qt::Key_S,
    Qt::Key_T,
    Qt::Key_I,
    Qt::Key_0,
    Qt::Key_1,
    Qt::Key_9,
};

QString keyName(int key) {
    switch (key) {
    case Qt::Key_Left:
        return QStringLiteral("←");
    case Qt::Key_Right:
        return QStringLiteral("→");
    case Qt::Key_Up:
        return QStringLiteral("↑");
    case Qt::Key_Down:
        return QStringLiteral("↓");
    case Qt::Key_Minus:
        return QStringLiteral("−");
    default:
        return QKeySequence(key).toString(QKeySequence::NativeText);
    }
}

// What an action does, in the display language; empty for one the sheet does not know.
QString actionText(PlayerAction action) {
    constexpr int seek = player_keys::seekSeconds;
    switch (action) {
    case PlayerAction::PlayPause:
        return QCoreApplication::translate("PlayerKeyHelp", "Play or pause");
    case PlayerAction::SeekBack:
        return QCoreApplication::translate("PlayerKeyHelp", "%Ln seconds back", "", seek);
    case PlayerAction::SeekForward:
        return QCoreApplication::translate("PlayerKeyHelp", "%Ln seconds on", "", seek);
    case PlayerAction::VolumeUp:
        return QCoreApplication::translate("PlayerKeyHelp", "Louder");
    case PlayerAction::VolumeDown:
        return QCoreApplication::translate("PlayerKeyHelp", "Quieter");
    case PlayerAction::Mute:
        return QCoreApplication::translate("PlayerKeyHelp", "Sound off or on");
    case PlayerAction::FullScreen:
        return QCoreApplication::translate("PlayerKeyHelp", "Full screen on or off");
    case PlayerAction::Escape:
        return QCoreApplication::translate("PlayerKeyHelp", "Leave full screen, else the player");
    case PlayerAction::PreviousChannel:
        return QCoreApplication::translate("PlayerKeyHelp", "Previous channel");
    case PlayerAction::NextChannel:
        return QCoreApplication::translate("PlayerKeyHelp", "Next channel");
    case PlayerAction::ChannelList:
        return QCoreApplication::translate("PlayerKeyHelp", "The list of channels, open or closed");
    default:
        return {};
    }
}

} // namespace

QVariantList PlayerKeyHelp::rows() {
    QList<PlayerAction> order;
    QHash<int, QStringList> keysOf;
    for (int key : candidates) {
        const PlayerAction action = player_keys::actionFor(key, Qt::NoModifier);
        if (action == PlayerAction::None || actionText(action).isEmpty()) {
            continue;
        }
        if (!order.contains(action)) {
            order.append(action);
        }
        keysOf[static_cast<int>(action)].append(keyName(key));
    }
    QVariantList rows;
    for (PlayerAction action : order) {
        rows.append(QVariantMap{
            {QStringLiteral("keys"), keysOf.value(static_cast<int>(action)).join(QStringLiteral(", "))},
            {QStringLiteral("action"), actionText(action)}});
    }
    return rows;
}

} // namespace solvane
