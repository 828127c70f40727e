import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Solvane.Shell
import Solvane.Controls

// One accent colour to choose: a circle; the selected one has a white ring, a glow and a
// check mark.
T.AbstractButton {
    id: dot

    property color colour
    property string label
    property bool selected

    implicitWidth: Math.max(42, caption.implicitWidth)
    implicitHeight: 42 + (dot.label.length > 0 ? caption.implicitHeight + 4 : 0)
    Accessible.name: dot.label.length > 0 ? dot.label : dot.colour.toString()

    contentItem: Item {
        RectangularGlow {
            anchors.fill: circle
            visible: dot.selected
            glowRadius: 5
            spread: 0.2
            cornerRadius: 21 + glowRadius
            color: Qt.rgba(dot.colour.r, dot.colour.g, dot.colour.b, 0.5)
        }
        Rectangle {
            id: circle

            anchors.horizontalCenter: parent.horizontalCenter
            width: 42
            height: 42
            radius: 21
            color: dot.colour
            border.width: dot.selected ? 3 : 1
            border.color: dot.selected ? "white" : Qt.rgba(1, 1, 1, 0.24)

            SvFocusRing {
                target: dot
                cornerRadius: parent.radius
            }

            SvIcon {
                anchors.centerIn: parent
                visible: dot.selected
                name: "object-select-symbolic"
                size: 20
                color: dot.colour.hslLightness > 0.6 ? "black" : "white"
            }
        }
        Text {
            id: caption

            anchors.top: circle.bottom
            anchors.topMargin: 4
            anchors.horizontalCenter: parent.horizontalCenter
            visible: dot.label.length > 0
            text: dot.label
            textFormat: Text.PlainText
            color: App.theme.mutedColor
            font.pixelSize: 11 * App.textScale
        }
    }
}
