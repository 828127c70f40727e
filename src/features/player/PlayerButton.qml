pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl

// A white button of the player's overlay: a theme icon (icon.name) or a glyph, with an
// optional small caption (10, 30).
AbstractButton {
    id: root

    property string glyph
    property string caption
    property string label
    property real iconSize: 28

    implicitWidth: iconSize + 16
    implicitHeight: iconSize + 16
    Accessible.name: root.label
    ToolTip.text: root.label
    ToolTip.visible: hovered && root.label.length > 0
    ToolTip.delay: 800
    hoverEnabled: true
    // The player's keys go to the player, never to the last button clicked.
    focusPolicy: Qt.NoFocus

    contentItem: Item {
        // An icon of the desktop's theme, by its freedesktop name, when one is given.
        IconImage {
            anchors.centerIn: parent
            visible: root.icon.name.length > 0
            name: root.icon.name
            color: "white"
            sourceSize.width: root.iconSize * 0.8
            sourceSize.height: root.iconSize * 0.8
            opacity: root.pressed ? 0.6 : 1
        }
        Text {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: root.glyph
            color: "white"
            font.pixelSize: root.iconSize * 0.8
            opacity: root.pressed ? 0.6 : 1
        }
        Text {
            anchors.centerIn: parent
            visible: root.caption.length > 0
            textFormat: Text.PlainText
            text: root.caption
            color: "white"
            font.pixelSize: root.iconSize * 0.26
            font.bold: true
        }
    }
    background: Rectangle {
        radius: width / 2
        color: root.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
    }
}
