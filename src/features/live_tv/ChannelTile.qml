pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvane.App
import Solvane.Widgets

// One channel: logo, name, favourite and play. A tap anywhere else plays it too.
SvCard {
    id: tile

    required property var controller
    required property int index
    required property string name
    required property string logo
    required property bool favorite

    objectName: "channelTile"

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.controller.play(tile.index)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        spacing: 12

        PosterImage {
            Layout.preferredWidth: 52
            Layout.preferredHeight: 52
            posterWidth: 52
            posterHeight: 52
            radius: 10
            url: tile.logo
            fallbackIcon: "live_tv"
        }

        Text {
            objectName: "channelTileName"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: tile.name
            textFormat: Text.PlainText
            color: App.theme.textColor
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: Math.round(14 * App.textScale)
            font.weight: Font.DemiBold
        }

        ToolButton {
            objectName: "favoriteButton"
            text: tile.favorite ? "\u2665" : "\u2661"
            font.pixelSize: 20
            palette.buttonText: tile.favorite ? App.theme.primary : App.theme.mutedColor
            ToolTip.visible: hovered
            ToolTip.text: "Favorite"
            onClicked: tile.controller.toggleFavorite(tile.index)
        }

        ToolButton {
            objectName: "playButton"
            text: "\u25B6"
            font.pixelSize: 20
            palette.buttonText: App.theme.primary
            ToolTip.visible: hovered
            ToolTip.text: "Play"
            onClicked: tile.controller.play(tile.index)
        }
    }
}
