pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Style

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
    Accessible.name: qsTr("Solvane")

    // The glow: rounded rectangles widening from the tile, each adding a little of the
    // primary colour, so that the light fades smoothly to nothing. Plain rectangles draw it
    // in one batch, with no effect module or shader to load before the first frame.
    Item {
        id: glowArea

        // How far the light reaches past the tile, its strength at the tile's edge, and the
        // number of rings (enough for steps finer than the eye sees at this strength). The
        // rings' corners round faster than the tile's, as a glow's do.
        readonly property real reach: mark.size * 0.56
        readonly property real strength: 0.175
        readonly property int rings: 24

        // The opacity of each ring (innermost first) such that, where rings i.. overlap, the
        // light is strength × (1 - d / reach)^3.3, d the distance from the tile: the falloff
        // of a blurred glow, measured. Worked out from the outermost ring in, each in the 8
        // bits a colour keeps, so that the rounding of one ring is made up by the next
        // instead of adding up.
        readonly property var ringAlphas: {
            const alphas = [];
            let outside = 1; // the light let through by the rings already placed
            for (let i = glowArea.rings - 1; i >= 0; --i) {
                const lit = glowArea.strength * Math.pow(1 - (i + 0.5) / glowArea.rings, 3.3);
                const alpha = Math.max(0, 1 - (1 - lit) / outside);
                const kept = Math.round(alpha * 255) / 255;
                alphas[i] = kept;
                outside *= 1 - kept;
            }
            return alphas;
        }

        anchors.fill: tile
        visible: mark.glow

        Repeater {
            model: mark.glow ? glowArea.rings : 0

            Rectangle {
                required property int index
                readonly property real spread: glowArea.reach * (index + 1) / glowArea.rings

                x: -spread
                y: -spread
                width: glowArea.width + 2 * spread
                height: glowArea.height + 2 * spread
                radius: Math.min(tile.radius + 1.3 * spread, width / 2)
                color: Qt.rgba(Style.theme.primary.r, Style.theme.primary.g, Style.theme.primary.b,
                               glowArea.ringAlphas[index])
            }
        }
    }
    Rectangle {
        id: tile

        anchors.fill: parent
        radius: mark.radius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Style.theme.primary }
            GradientStop { position: 1; color: Style.theme.secondary }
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
