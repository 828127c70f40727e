pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Solvane.Shell
import Solvane.Controls

// One profile to choose for the TV: a radio mark, its name and its kind.
T.ItemDelegate {
    id: control

    // A choice Tab stops at (an item delegate is not, by itself).
    focusPolicy: Qt.StrongFocus

    property string title
    property string subtitle

    checkable: false
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    padding: 14
    leftPadding: 16
    rightPadding: 16
    Accessible.role: Accessible.RadioButton
    Accessible.name: control.title
    Accessible.checked: control.checked

    contentItem: RowLayout {
        spacing: 14

        Rectangle {
            implicitWidth: 22
            implicitHeight: 22
            radius: 11
            color: "transparent"
            border.width: 2
            border.color: control.checked ? App.theme.primary : App.theme.mutedColor

            Rectangle {
                anchors.centerIn: parent
                width: 10
                height: 10
                radius: 5
                color: App.theme.primary
                visible: control.checked
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: control.title
                textFormat: Text.PlainText
                color: App.theme.textColor
                font.pixelSize: 15 * App.textScale
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                Layout.fillWidth: true
                visible: text.length > 0
                text: control.subtitle
                textFormat: Text.PlainText
                color: App.theme.mutedColor
                font.pixelSize: 13 * App.textScale
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    background: Rectangle {
        implicitHeight: 60
        radius: Math.max(10, App.theme.cardRadius)
        color: control.checked ? Qt.rgba(App.theme.primary.r, App.theme.primary.g, App.theme.primary.b, 0.12)
                               : App.theme.cardColor
        border.width: 1
        border.color: control.checked ? App.theme.primary : App.theme.cardBorderColor
        opacity: control.enabled ? 1 : 0.6

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: App.theme.highlight
            visible: control.hovered
        }
        SvFocusRing {
            target: control
            cornerRadius: parent.radius
        }
    }
}
