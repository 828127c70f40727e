pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Solvane.App

// One row of a settings-style list: a leading icon, a title with an optional subtitle, and
// an optional trailing text.
T.ItemDelegate {
    id: control

    property string iconName
    property string subtitle
    property string trailing

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 16
    rightPadding: 16
    topPadding: Math.max(6, 12 + App.theme.densityVertical * 2)
    bottomPadding: control.topPadding
    font.pixelSize: 15 * App.textScale

    contentItem: RowLayout {
        spacing: 16

        SvIcon {
            visible: control.iconName.length > 0
            name: control.iconName
            size: 22
            color: App.theme.listRowIconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: control.text
                font: control.font
                color: App.theme.onSurface
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                Layout.fillWidth: true
                visible: control.subtitle.length > 0
                textFormat: Text.PlainText
                text: control.subtitle
                font.pixelSize: 13 * App.textScale
                color: App.theme.mutedColor
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
        Text {
            visible: control.trailing.length > 0
            textFormat: Text.PlainText
            text: control.trailing
            font.pixelSize: 13 * App.textScale
            color: App.theme.mutedColor
        }
    }

    background: Rectangle {
        implicitHeight: 56 + App.theme.densityVertical * 4
        radius: App.theme.listRowRadius
        color: control.down ? App.theme.splash
             : (control.hovered || control.visualFocus || control.highlighted) ? App.theme.highlight
             : "transparent"
    }
}
