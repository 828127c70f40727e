pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Solvane.Style

// One destination of the bottom bar; labels of every item are shown.
T.AbstractButton {
    id: control

    property string iconName

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    Layout.fillHeight: true
    font.pixelSize: 12 * Style.textScale
    font.weight: control.checked ? 600 : 500

    readonly property color tint: control.checked ? Style.theme.bottomBarSelectedColor
                                                  : Style.theme.bottomBarUnselectedColor

    contentItem: Column {
        spacing: 2

        SvIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: control.iconName
            size: 22
            color: control.tint
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: control.text
            font: control.font
            color: control.tint
        }
    }
    topPadding: 10
    background: Rectangle {
        color: control.down ? Style.theme.splash : control.hovered ? Style.theme.highlight : "transparent"

        SvFocusRing {
            target: control
            gap: -2
            cornerRadius: 12
        }
    }
}
