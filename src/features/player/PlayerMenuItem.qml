pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A row of a menu over the player: its text shown as it is, never read as markup.
MenuItem {
    id: item

    contentItem: Text {
        // Room for the check mark on the reading side.
        readonly property real markRoom: item.checkable && item.indicator ? item.indicator.width + item.spacing : 0

        leftPadding: item.mirrored ? 0 : markRoom
        rightPadding: item.mirrored ? markRoom : 0
        textFormat: Text.PlainText
        text: item.text
        font: item.font
        color: item.palette.windowText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
    }
}
