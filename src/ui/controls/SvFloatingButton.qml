pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Solvane.Style

// The floating action button: an accent square with the style's corner radius, an icon and
// an optional label.
T.Button {
    id: control

    property string iconName: "list-add-symbolic"

    implicitWidth: Math.max(56, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 56
    leftPadding: control.text.length > 0 ? 20 : 16
    rightPadding: control.leftPadding
    font.pixelSize: 15 * Style.textScale
    font.weight: 700

    contentItem: Row {
        spacing: 10

        SvIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: control.iconName
            size: 22
            color: Style.theme.fabForeground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.text.length > 0
            textFormat: Text.PlainText
            text: control.text
            font: control.font
            color: Style.theme.fabForeground
        }
    }

    background: Item {
        SoftShadow {
            target: face
            offsetY: 3
            blur: 8
            color: Qt.rgba(0, 0, 0, 0.4)
        }
        Rectangle {
            id: face

            anchors.fill: parent
            radius: Math.min(Style.theme.fabRadius, height / 2)
            color: Style.theme.fabBackground

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Qt.rgba(1, 1, 1, control.down ? 0.16 : 0.08)
                visible: control.down || control.hovered
            }
        }
        SvFocusRing {
            target: control
            cornerRadius: face.radius
        }
    }
}
