pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Solvane.Shell
import Solvane.Controls

// A round button showing only an icon; `accessibleName` is read by screen readers and shown
// as its tool tip.
T.AbstractButton {
    id: control

    property string iconName
    property string accessibleName
    property color iconColor: App.theme.textColor

    implicitWidth: 44
    implicitHeight: 44
    Accessible.name: control.accessibleName

    contentItem: Item {
        SvIcon {
            anchors.centerIn: parent
            name: control.iconName
            size: 22
            color: control.iconColor
        }
    }
    SvToolTip {
        text: control.accessibleName
    }
    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: control.down ? App.theme.splash : App.theme.highlight
            visible: control.down || control.hovered
        }
        SvFocusRing {
            target: control
            cornerRadius: width / 2
        }
    }
}
