pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Solvane.App
import Solvane.Widgets

// One way in on the welcome screen: a card with a round icon, a bold title, a subtitle and
// a chevron; the whole card is the button.
T.AbstractButton {
    id: tile

    property string iconName
    property string title
    property string subtitle

    implicitWidth: 360
    implicitHeight: card.implicitHeight
    Accessible.name: tile.title

    SvCard {
        id: card

        anchors.fill: parent
        padding: 16

        RowLayout {
            anchors.fill: parent
            spacing: 16

            Rectangle {
                implicitWidth: 48
                implicitHeight: 48
                radius: 24
                color: Qt.rgba(App.theme.primary.r, App.theme.primary.g, App.theme.primary.b, 0.16)

                SvIcon {
                    anchors.centerIn: parent
                    name: tile.iconName
                    size: 24
                    color: App.theme.primary
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                Text {
                    objectName: "tileTitle"
                    Layout.fillWidth: true
                    text: tile.title
                    color: App.theme.textColor
                    font.pixelSize: 16 * App.textScale
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    Layout.fillWidth: true
                    text: tile.subtitle
                    color: App.theme.mutedColor
                    font.pixelSize: 13 * App.textScale
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
            SvIcon {
                // Points the way the text runs.
                name: App.rightToLeft ? "\u2039" : "\u203A"
                size: 28
                color: App.theme.mutedColor
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: App.theme.cardRadius
        color: tile.down ? App.theme.splash : App.theme.highlight
        visible: tile.down || tile.hovered || tile.visualFocus
    }
}
