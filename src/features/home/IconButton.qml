pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Solvane.Shell
import Solvane.Controls

// A round button showing only an icon (no label, no tool tip); `accessibleName` is read by
// screen readers.
T.AbstractButton {
    id: control

    property string iconName
    // "bell" or "folder": drawn instead of a font glyph.
    property string drawnIcon
    property string accessibleName
    property color iconColor: App.theme.textColor

    implicitWidth: 44
    implicitHeight: 44
    Accessible.name: control.accessibleName

    contentItem: Item {
        SvIcon {
            anchors.centerIn: parent
            visible: control.drawnIcon.length === 0
            name: control.iconName
            size: 22
            color: control.iconColor
        }
        LineGlyph {
            anchors.centerIn: parent
            visible: control.drawnIcon.length > 0
            shape: control.drawnIcon
            size: 22
            color: control.iconColor
        }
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
