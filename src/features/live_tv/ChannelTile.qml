pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Controls

// One channel: logo, name, favourite and play. A tap anywhere else plays it too. With a
// programme guide, the programme now under the name, its progress and what comes next.
SvCard {
    id: tile

    required property var controller
    required property int index
    required property string name
    required property string logo
    required property bool favorite
    property string nowTitle
    property real nowProgress: -1
    property string nextTitle
    property bool hasNow: false

    objectName: "channelTile"

    // Enter or Space on the focused tile plays it; the heart and the play button stay for
    // the pointer, so Tab goes from the grid to what follows it.
    function activate() {
        tile.controller.play(tile.index);
    }
    // The heart's key, as the heart takes no focus of its own.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F && event.modifiers === Qt.NoModifier) {
            tile.controller.toggleFavorite(tile.index);
            event.accepted = true;
        }
    }
    SvFocusRing {
        // Around the whole card, not inside its padding.
        parent: tile
        target: tile
        cornerRadius: App.theme.cardRadius
    }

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
            fallbackIcon: "tv"
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Text {
                objectName: "channelTileName"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: tile.name
                textFormat: Text.PlainText
                color: App.theme.textColor
                wrapMode: Text.Wrap
                // The guide's lines need the room of the name's second line.
                maximumLineCount: tile.hasNow || tile.nextTitle.length > 0 ? 1 : 2
                elide: Text.ElideRight
                font.pixelSize: Math.round(14 * App.textScale)
                font.weight: Font.DemiBold
            }

            Text {
                objectName: "nowTitle"
                Layout.fillWidth: true
                visible: tile.hasNow
                horizontalAlignment: Text.AlignLeft
                text: tile.nowTitle
                textFormat: Text.PlainText
                color: App.theme.textColor
                opacity: 0.85
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: Math.round(12 * App.textScale)
            }

            Rectangle {
                objectName: "nowProgressBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 3
                Layout.topMargin: 1
                Layout.bottomMargin: 1
                visible: tile.hasNow
                radius: 1.5
                color: App.theme.divider
                Rectangle {
                    // Fills from the leading edge, so it mirrors with the layout.
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: parent.width * Math.max(0, Math.min(1, tile.nowProgress))
                    radius: parent.radius
                    color: App.theme.primary
                }
            }

            Text {
                objectName: "nextTitle"
                Layout.fillWidth: true
                visible: tile.nextTitle.length > 0
                horizontalAlignment: Text.AlignLeft
                text: qsTr("Next: %1").arg(tile.nextTitle)
                textFormat: Text.PlainText
                color: App.theme.mutedColor
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: Math.round(11 * App.textScale)
            }
        }

        SvButton {
            objectName: "favoriteButton"
            kind: "text"
            leftPadding: 8
            rightPadding: 8
            implicitWidth: 40
            iconName: tile.favorite ? "starred-symbolic" : "non-starred-symbolic"
            toolTip: tile.favorite ? qsTr("Remove from favourites") : qsTr("Add to favourites")
            Accessible.name: toolTip
            focusPolicy: Qt.NoFocus
            onClicked: tile.controller.toggleFavorite(tile.index)
        }

        SvButton {
            objectName: "playButton"
            kind: "text"
            leftPadding: 8
            rightPadding: 8
            implicitWidth: 40
            iconName: "media-playback-start-symbolic"
            toolTip: qsTr("Play")
            Accessible.name: toolTip
            focusPolicy: Qt.NoFocus
            onClicked: tile.controller.play(tile.index)
        }
    }
}
