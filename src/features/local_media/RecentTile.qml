import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Solvane.Shell
import Solvane.Controls

// One recently opened file: a note or film badge, the name and the path, and a button
// that takes it off the list. A file that is no longer there is dimmed and says so.
T.AbstractButton {
    id: tile

    required property string path
    required property string name
    required property bool isAudio
    required property bool available

    signal removeClicked

    objectName: "recentTile"
    implicitHeight: 72
    // The remove button's side (the end: left in Arabic) keeps room for it.
    leftPadding: tile.mirrored ? 64 : 14
    rightPadding: tile.mirrored ? 14 : 64
    Accessible.name: tile.name

    background: Rectangle {
        radius: Math.max(12, App.theme.cardRadius)
        color: tile.down ? App.theme.splash : tile.hovered ? Qt.tint(App.theme.cardColor, App.theme.highlight) : App.theme.cardColor
        border.width: App.theme.cardBorderWidth
        border.color: App.theme.cardBorderColor

        SvFocusRing {
            target: tile
            cornerRadius: parent.radius
        }
    }

    contentItem: RowLayout {
        spacing: 14
        opacity: tile.available ? 1 : 0.55

        Rectangle {
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            color: Qt.rgba(App.theme.primary.r, App.theme.primary.g, App.theme.primary.b, 0.15)
            SvIcon {
                objectName: "recentIcon"
                anchors.centerIn: parent
                name: tile.isAudio ? "emblem-music-symbolic" : "emblem-videos-symbolic"
                size: 20
                color: App.theme.primary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: tile.name
                textFormat: Text.PlainText
                color: App.theme.textColor
                font.pixelSize: 15 * App.textScale
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                Layout.fillWidth: true
                // In a right-to-left sentence the path keeps its leading "/" in front (a left-to-right mark).
                text: tile.available ? tile.path : qsTr("File not found · %1").arg(tile.mirrored ? "\u200E" + tile.path : tile.path)
                textFormat: Text.PlainText
                color: App.theme.mutedColor
                font.pixelSize: 12 * App.textScale
                elide: Text.ElideMiddle
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    // Over the tile, so that its presses do not also play the file.
    SvButton {
        objectName: "removeRecent"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        kind: "text"
        iconName: "edit-delete-remove"
        Accessible.name: qsTr("Remove")
        toolTip: qsTr("Remove from the list")
        onClicked: tile.removeClicked()
    }
}
