pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Shell
import Solvane.Controls

// One search hit: the picture fills the tile above its title (two lines at most) and an
// optional subtitle (the year). The whole tile is one tap target.
Item {
    id: tile

    property string image
    property string icon: "emblem-videos-symbolic"
    property string title
    property string subtitle
    property real radius: 12

    signal tapped()

    // Enter or Space on the focused card (a list's current one, or one reached by Tab).
    function activate() {
        tile.tapped();
    }
    SvFocusRing {
        target: tile
        cornerRadius: tile.radius
    }

    PosterImage {
        id: picture

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: texts.top
        anchors.bottomMargin: 8
        radius: tile.radius
        url: tile.image
        fallbackIcon: tile.icon
    }

    Column {
        id: texts

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 2

        Text {
            objectName: "resultTitle"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: tile.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: App.theme.textColor
            font.pixelSize: Math.round(13 * App.textScale)
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            visible: tile.subtitle.length > 0
            horizontalAlignment: Text.AlignLeft
            text: tile.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: App.theme.textColor
            opacity: 0.6
            font.pixelSize: Math.round(11 * App.textScale)
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }
}
