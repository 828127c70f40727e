pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Style
import Solvane.Controls

// Shows above a list while it is pulled down far enough to refresh on release.
Item {
    id: hint
    required property Flickable flickable
    readonly property real pulled: Math.max(0, -(hint.flickable.contentY - hint.flickable.originY))
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    y: Math.min(hint.pulled, 72) - 40
    width: 32
    height: 32
    visible: hint.pulled > 8
    opacity: Math.min(1, hint.pulled / 72)
    SvIcon {
        anchors.centerIn: parent
        name: "view-refresh-symbolic"
        size: 22
        color: Style.theme.primary
        rotation: hint.pulled * 3
    }
}
