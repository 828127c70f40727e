pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl

// A white button of the player's overlay: an icon of the desktop's theme by its freedesktop
// name (icon.name), or a short text where a value says more than a picture ("1.5×"), with an
// optional caption under the icon ("10"). `label` says what a click does: its tool tip and its
// name for screen readers.
AbstractButton {
    id: root

    property string caption
    property string label
    property real iconSize: 28
    // Off while what it opened is up (its menu), which the tip would cover.
    property bool tipAllowed: true

    readonly property bool hasIcon: root.icon.name.length > 0

    implicitWidth: Math.max(root.hasIcon ? root.iconSize : textItem.implicitWidth + 8, captionItem.implicitWidth) + 16
    implicitHeight: root.iconSize + 16 + (captionItem.visible ? captionItem.implicitHeight : 0)
    Accessible.name: root.label
    ToolTip.text: root.label
    // By the pointer after a moment; at once for the keyboard, which has no other hint.
    ToolTip.visible: (root.hovered || root.visualFocus) && root.label.length > 0 && root.tipAllowed
    ToolTip.delay: root.visualFocus ? 0 : 600
    padding: 0
    hoverEnabled: true
    // Tab reaches it; a click leaves the keys with the player, never with the last button.
    focusPolicy: Qt.TabFocus
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Item {
        opacity: root.enabled ? 1 : 0.4

        IconImage {
            id: iconItem
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            visible: root.hasIcon
            name: root.icon.name
            color: "white"
            sourceSize.width: root.iconSize
            sourceSize.height: root.iconSize
            opacity: root.pressed ? 0.6 : 1
        }
        Text {
            id: textItem
            anchors.centerIn: parent
            visible: !root.hasIcon
            textFormat: Text.PlainText
            text: root.text
            color: "white"
            font.pixelSize: root.iconSize * 0.6
            font.bold: true
            opacity: root.pressed ? 0.6 : 1
        }
        Text {
            id: captionItem
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: iconItem.bottom
            visible: root.caption.length > 0
            textFormat: Text.PlainText
            text: root.caption
            color: "white"
            font.pixelSize: 14
            font.bold: true
        }
    }
    background: Rectangle {
        radius: Math.min(width, height) / 2
        color: root.pressed ? Qt.rgba(1, 1, 1, 0.2) : root.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent"

        // The keyboard's place: a ring apart from the hover shade.
        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -2
            visible: root.visualFocus
            radius: Math.min(width, height) / 2
            color: "transparent"
            border.width: 2
            border.color: "white"
        }
    }
}
