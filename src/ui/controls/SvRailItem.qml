pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Solvane.Style
import Solvane.Controls

// One destination of the side navigation rail: icon over label, with a selection pill
// behind the icon. `checked` marks the current destination.
T.AbstractButton {
    id: control

    property string iconName

    checkable: false
    implicitWidth: 80
    implicitHeight: 64 + Style.theme.densityVertical * 4
    font.pixelSize: 12 * Style.textScale
    font.weight: control.checked ? Style.theme.railSelectedLabelWeight : 500

    contentItem: Item {
        Rectangle {
            id: pill

            anchors.horizontalCenter: parent.horizontalCenter
            y: 4
            width: 56
            height: 32
            radius: 16
            color: control.checked ? Style.theme.railIndicatorColor
                 : control.hovered ? Style.theme.highlight : "transparent"

            SvFocusRing {
                target: control
                cornerRadius: parent.radius
            }
            SvIcon {
                anchors.centerIn: parent
                name: control.iconName
                size: 22
                color: control.checked ? Style.theme.railSelectedIconColor : Style.theme.railUnselectedColor
            }
        }
        Text {
            anchors.top: pill.bottom
            anchors.topMargin: 4
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 4
            textFormat: Text.PlainText
            text: control.text
            font: control.font
            color: control.checked ? Style.theme.railSelectedLabelColor : Style.theme.railUnselectedColor
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
        }
    }
}
