pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Controls

// One episode of the chosen season: still, "E5  title", how far it was watched, and play.
// A tap anywhere plays it.
Rectangle {
    id: tile

    required property string numberText
    required property string title
    required property string image
    required property real progress
    signal activated

    // Enter or Space on the focused tile (the list's current one) plays it.
    function activate() {
        tile.activated();
    }
    SvFocusRing {
        target: tile
        cornerRadius: tile.radius
    }

    objectName: "episodeTile"
    implicitHeight: 68 + 16
    radius: 12
    color: App.theme.cardColor
    border.width: App.theme.cardBorderWidth
    border.color: App.theme.cardBorderColor

    RowLayout {
        anchors.fill: parent
        anchors.margins: 8
        anchors.rightMargin: 12
        spacing: 12

        Item {
            Layout.preferredWidth: 120
            Layout.preferredHeight: 68

            PosterImage {
                anchors.fill: parent
                posterWidth: 120
                posterHeight: 68
                radius: 8
                url: tile.image
                fallbackIcon: "media-playback-start-symbolic"
            }
            // How far it was watched, along the still's bottom edge.
            Rectangle {
                objectName: "episodeProgress"
                visible: tile.progress >= 0
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 6
                height: 4
                radius: 2
                color: Qt.rgba(0, 0, 0, 0.45)
                Rectangle {
                    // Anchored, so that it grows from the right in a right-to-left layout.
                    anchors.left: parent.left
                    width: parent.width * Math.max(0, Math.min(1, tile.progress))
                    height: parent.height
                    radius: 2
                    color: App.theme.primary
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            // A gap of the layout, not spaces in the text: trailing spaces vanish at the edge
            // a right-to-left layout puts them on.
            spacing: 8

            Text {
                objectName: "episodeNumber"
                visible: tile.numberText.length > 0
                Layout.alignment: Qt.AlignTop
                text: tile.numberText
                textFormat: Text.PlainText
                color: App.theme.primary
                font.pixelSize: Math.round(14 * App.textScale)
                font.weight: Font.ExtraBold
            }
            Text {
                objectName: "episodeTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: tile.title
                textFormat: Text.PlainText
                color: App.theme.textColor
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: Math.round(14 * App.textScale)
                font.weight: Font.DemiBold
            }
        }

        SvIcon {
            name: "media-playback-start-symbolic"
            size: 22
            color: App.theme.primary
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.activated()
    }
}
