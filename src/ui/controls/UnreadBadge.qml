import QtQuick
import Solvane.Style

// The unread count as a small pill in the primary colour; hidden at zero.
Rectangle {
    id: badge

    property int count
    property string text: Style.strings.number(Math.min(badge.count, 99)) + (badge.count > 99 ? "+" : "")
    property real fontSize: 11

    visible: badge.count > 0
    height: Math.round(badge.fontSize * Style.textScale) + 7
    width: Math.max(badge.height, label.implicitWidth + 10)
    radius: badge.height / 2
    color: Style.theme.primary

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: Math.round(badge.fontSize * Style.textScale)
        font.bold: true
    }
}
