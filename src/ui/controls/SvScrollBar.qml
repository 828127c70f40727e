pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Solvane.Style

// A vertical scroll bar in the style's colours, shown whenever there is more to scroll to (a
// long grid says how far down it is and can be dragged through), wider while hovered.
T.ScrollBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 2
    minimumSize: 0.04
    policy: control.size < 1 ? T.ScrollBar.AlwaysOn : T.ScrollBar.AsNeeded
    visible: control.size < 1

    contentItem: Rectangle {
        implicitWidth: control.hovered || control.pressed ? 8 : 5
        implicitHeight: 40
        radius: width / 2
        color: Style.theme.mutedColor
        opacity: control.pressed ? 0.9 : control.hovered ? 0.75 : 0.5
    }
    background: Rectangle {
        implicitWidth: 12
        color: "transparent"
    }
}
