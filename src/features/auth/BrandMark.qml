pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Solvane.App

// The product's mark: a rounded square in the primary-to-secondary gradient with a white
// play triangle, optionally glowing in the primary colour. Not interactive.
Item {
    id: mark

    property real size: 96
    property real radius: size / 4
    property bool glow: true

    implicitWidth: mark.size
    implicitHeight: mark.size
    Accessible.role: Accessible.Graphic
    Accessible.name: "Solvane"

    RectangularGlow {
        anchors.fill: tile
        visible: mark.glow
        glowRadius: mark.size / 5
        spread: 0.1
        cornerRadius: tile.radius + glowRadius
        color: Qt.rgba(App.theme.primary.r, App.theme.primary.g, App.theme.primary.b, 0.4)
    }
    Rectangle {
        id: tile

        anchors.fill: parent
        radius: mark.radius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: App.theme.primary }
            GradientStop { position: 1; color: App.theme.secondary }
        }
    }
    // The play triangle, drawn rather than taken from a font so it sits optically centred.
    Canvas {
        id: play

        anchors.centerIn: parent
        anchors.horizontalCenterOffset: mark.size * 0.04
        width: mark.size * 0.42
        height: width
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.fillStyle = "white";
            ctx.beginPath();
            ctx.moveTo(width * 0.12, 0);
            ctx.lineTo(width, height / 2);
            ctx.lineTo(width * 0.12, height);
            ctx.closePath();
            ctx.fill();
        }
        onWidthChanged: requestPaint()
    }
}
