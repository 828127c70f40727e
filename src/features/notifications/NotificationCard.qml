import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Solvane.Shell
import Solvane.Features.Notifications
import Solvane.Controls

// One notification: its type's icon in a tinted circle, the title (bolder and with a dot
// while unread), two lines of the body and how long ago it came.
T.AbstractButton {
    id: card

    required property string title
    required property string body
    required property bool read
    required property string relativeTime
    required property string typeIcon
    required property string typeColor

    readonly property color tint: card.colourOf(card.typeColor)

    function colourOf(name) {
        switch (name) {
        case "purple": return "#A855F7";
        case "orange": return "#F97316";
        case "green": return "#22C55E";
        case "error": return App.theme.error;
        default: return App.theme.primary;
        }
    }

    objectName: "notificationCard"
    padding: 14
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: card.title

    background: Rectangle {
        radius: Math.max(12, App.theme.cardRadius)
        color: card.read ? App.theme.cardColor : Qt.tint(App.theme.cardColor, Qt.rgba(App.theme.primary.r, App.theme.primary.g, App.theme.primary.b, 0.08))
        border.width: card.read ? App.theme.cardBorderWidth : 1
        border.color: card.read ? App.theme.cardBorderColor : Qt.rgba(App.theme.primary.r, App.theme.primary.g, App.theme.primary.b, 0.35)
        opacity: card.down ? 0.85 : 1

        SvFocusRing {
            target: card
            cornerRadius: parent.radius
        }
    }

    contentItem: RowLayout {
        id: layout

        spacing: 14

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.15)

            SvIcon {
                anchors.centerIn: parent
                name: card.typeIcon
                size: 20
                color: card.tint
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "notificationTitle"
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    color: App.theme.textColor
                    font.pixelSize: 15 * App.textScale
                    font.weight: card.read ? Font.DemiBold : Font.ExtraBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
                Rectangle {
                    objectName: "unreadDot"
                    visible: !card.read
                    implicitWidth: 9
                    implicitHeight: 9
                    radius: 4.5
                    color: App.theme.primary
                }
            }
            Text {
                Layout.fillWidth: true
                visible: card.body.length > 0
                text: card.body
                textFormat: Text.PlainText
                color: App.theme.textColor
                opacity: card.read ? 0.6 : 0.75
                font.pixelSize: 13 * App.textScale
                lineHeight: 1.35
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                Layout.fillWidth: true
                visible: card.relativeTime.length > 0
                text: card.relativeTime
                textFormat: Text.PlainText
                color: App.theme.textColor
                opacity: 0.45
                font.pixelSize: 11 * App.textScale
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
