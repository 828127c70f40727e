pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Solvane.Style
import Solvane.Controls

// A selectable chip (category filters and the like). Checkable; `checked` is the selection.
T.Button {
    id: control

    checkable: true
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 14
    rightPadding: 14
    topPadding: Math.max(4, 8 + Style.theme.densityVertical * 2)
    bottomPadding: control.topPadding
    font.pixelSize: 13 * Style.textScale
    font.weight: control.checked ? 600 : 500

    contentItem: Text {
        text: control.text
        // Chip labels are often category names from a playlist: never markup.
        textFormat: Text.PlainText
        font: control.font
        color: control.checked ? Style.theme.chipSelectedLabelColor : Style.theme.chipLabelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitHeight: 32
        radius: Style.theme.chipRadius
        color: control.checked ? Style.theme.chipSelectedColor : Style.theme.chipBackground
        border.width: control.checked ? 0 : Style.theme.chipBorderWidth
        border.color: Style.theme.chipBorderColor

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.down ? Style.theme.splash : Style.theme.highlight
            visible: control.down || control.hovered
        }
        SvFocusRing {
            target: control
            cornerRadius: parent.radius
        }
    }
}
