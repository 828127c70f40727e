pragma ComponentBehavior: Bound
import QtQuick

// Outline icons that the icon font lacks, drawn with strokes: "bell" (an empty bell) and
// "folder" (an open folder).
Canvas {
    id: glyph

    property string shape
    property color color: "white"
    property real size: 22

    width: glyph.size
    height: glyph.size
    onColorChanged: requestPaint()
    onShapeChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        const s = glyph.size;
        ctx.reset();
        ctx.strokeStyle = glyph.color;
        ctx.lineWidth = Math.max(1.5, s / 12);
        ctx.lineJoin = "round";
        ctx.lineCap = "round";
        ctx.beginPath();
        if (glyph.shape === "bell") {
            ctx.moveTo(s * 0.2, s * 0.72);
            ctx.lineTo(s * 0.8, s * 0.72);
            ctx.moveTo(s * 0.26, s * 0.72);
            ctx.bezierCurveTo(s * 0.3, s * 0.6, s * 0.26, s * 0.48, s * 0.28, s * 0.4);
            ctx.bezierCurveTo(s * 0.3, s * 0.22, s * 0.42, s * 0.16, s * 0.5, s * 0.16);
            ctx.bezierCurveTo(s * 0.58, s * 0.16, s * 0.7, s * 0.22, s * 0.72, s * 0.4);
            ctx.bezierCurveTo(s * 0.74, s * 0.48, s * 0.7, s * 0.6, s * 0.74, s * 0.72);
            ctx.moveTo(s * 0.42, s * 0.82);
            ctx.quadraticCurveTo(s * 0.5, s * 0.9, s * 0.58, s * 0.82);
        } else if (glyph.shape === "folder") {
            ctx.moveTo(s * 0.12, s * 0.78);
            ctx.lineTo(s * 0.12, s * 0.24);
            ctx.lineTo(s * 0.38, s * 0.24);
            ctx.lineTo(s * 0.46, s * 0.32);
            ctx.lineTo(s * 0.8, s * 0.32);
            ctx.lineTo(s * 0.8, s * 0.44);
            ctx.moveTo(s * 0.12, s * 0.78);
            ctx.lineTo(s * 0.26, s * 0.44);
            ctx.lineTo(s * 0.92, s * 0.44);
            ctx.lineTo(s * 0.78, s * 0.78);
            ctx.closePath();
        }
        ctx.stroke();
    }
}
