pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Solvane.Shell
import Solvane.Controls

// One way in on the welcome screen: a card with a round icon, a bold title, a subtitle and
// a chevron; the whole card is the button. The button lies over the card, because a card
// (a Frame) keeps the presses that reach it.
Item {
    id: tile

    property string iconName
    property string title
    property string subtitle
    signal clicked()

    implicitWidth: 360
    implicitHeight: card.implicitHeight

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
                    textFormat: Text.PlainText
                    text: tile.title
                    color: App.theme.textColor
                    font.pixelSize: 16 * App.textScale
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: tile.subtitle
                    color: App.theme.mutedColor
                    font.pixelSize: 13 * App.textScale
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
            SvIcon {
                // Points the way the text runs (SvIcon turns it round in right-to-left layouts).
                name: "go-next-symbolic"
                size: 28
                color: App.theme.mutedColor
            }
        }
    }
    T.AbstractButton {
        id: button

        anchors.fill: parent
        Accessible.name: tile.title
        onClicked: tile.clicked()

        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: App.theme.cardRadius
                color: button.down ? App.theme.splash : App.theme.highlight
                visible: button.down || button.hovered
            }
            SvFocusRing {
                target: button
                cornerRadius: App.theme.cardRadius
            }
        }
    }
}
