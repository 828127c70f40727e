pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Solvane.App

// A selectable chip (category filters and the like). Checkable; `checked` is the selection.
T.Button {
    id: control

    checkable: true
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 14
    rightPadding: 14
    topPadding: Math.max(4, 8 + App.theme.densityVertical * 2)
    bottomPadding: control.topPadding
    font.pixelSize: 13 * App.textScale
    font.weight: control.checked ? 600 : 500

    contentItem: Text {
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: control.checked ? App.theme.chipSelectedLabelColor : App.theme.chipLabelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitHeight: 32
        radius: App.theme.chipRadius
        color: control.checked ? App.theme.chipSelectedColor : App.theme.chipBackground
        border.width: control.checked ? 0 : App.theme.chipBorderWidth
        border.color: App.theme.chipBorderColor

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.down ? App.theme.splash : App.theme.highlight
            visible: control.down || control.hovered || control.visualFocus
        }
    }
}
