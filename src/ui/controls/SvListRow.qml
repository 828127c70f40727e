pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Solvane.Style
import Solvane.Controls

// One row of a settings-style list: a leading icon, a title with an optional subtitle, and
// an optional trailing text.
T.ItemDelegate {
    id: control

    property string iconName
    property string subtitle
    property string trailing
    // An icon at the end (a check mark on the chosen row, say).
    property string trailingIconName

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 16
    rightPadding: 16
    topPadding: Math.max(6, 12 + Style.theme.densityVertical * 2)
    bottomPadding: control.topPadding
    font.pixelSize: 15 * Style.textScale
    // A row of a settings list is a control Tab stops at (an item delegate is not, by itself).
    focusPolicy: Qt.StrongFocus

    contentItem: RowLayout {
        spacing: 16

        SvIcon {
            objectName: "rowIcon"
            visible: control.iconName.length > 0
            name: control.iconName
            size: 22
            color: Style.theme.listRowIconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                objectName: "rowTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: control.text
                font: control.font
                color: Style.theme.onSurface
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                Layout.fillWidth: true
                visible: control.subtitle.length > 0
                textFormat: Text.PlainText
                text: control.subtitle
                font.pixelSize: 13 * Style.textScale
                color: Style.theme.mutedColor
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
        Text {
            objectName: "rowTrailing"
            visible: control.trailing.length > 0
            textFormat: Text.PlainText
            text: control.trailing
            font.pixelSize: 13 * Style.textScale
            color: Style.theme.mutedColor
        }
        SvIcon {
            objectName: "rowTrailingIcon"
            visible: control.trailingIconName.length > 0
            name: control.trailingIconName
            size: 20
            color: Style.theme.primary
        }
    }

    background: Rectangle {
        implicitHeight: 56 + Style.theme.densityVertical * 4
        radius: Style.theme.listRowRadius
        color: control.down ? Style.theme.splash
             : (control.hovered || control.highlighted) ? Style.theme.highlight
             : "transparent"

        SvFocusRing {
            target: control
            gap: 0
            cornerRadius: parent.radius
        }
    }
}
