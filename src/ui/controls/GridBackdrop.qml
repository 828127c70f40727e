pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Style

// The industrial style's grid of thin lines. Loaded by SvStyleBackground for the styles that
// show a grid.
Canvas {
    id: grid

    objectName: "backdropGrid"

    property color lineColor: Style.theme.gridColor
    property real step: Style.theme.gridStep

    onLineColorChanged: requestPaint()
    onStepChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d");
        ctx.clearRect(0, 0, width, height);
        ctx.strokeStyle = lineColor;
        ctx.lineWidth = 1;
        ctx.beginPath();
        for (let x = 0; x < width; x += step) {
            ctx.moveTo(x + 0.5, 0);
            ctx.lineTo(x + 0.5, height);
        }
        for (let y = 0; y < height; y += step) {
            ctx.moveTo(0, y + 0.5);
            ctx.lineTo(width, y + 0.5);
        }
        ctx.stroke();
    }
}
