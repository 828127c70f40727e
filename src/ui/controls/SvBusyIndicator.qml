pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Solvane.Style

// Indeterminate circular progress in the theme's progress colour.
T.BusyIndicator {
    id: control

    property real diameter: 40
    property real strokeWidth: 4

    implicitWidth: control.diameter
    implicitHeight: control.diameter

    contentItem: Item {
        id: spinner

        implicitWidth: control.diameter
        implicitHeight: control.diameter
        visible: control.running

        // Three quarters of a ring with round ends, painted once with antialiasing and
        // then only turned. (A multisampled layer over a shape looks the same but costs
        // a render pass of its own, which delays the first frame of every screen that
        // opens with a spinner.)
        Canvas {
            id: arc

            anchors.fill: parent
            property color strokeColor: Style.theme.progress
            property real strokeWidth: control.strokeWidth
            onStrokeColorChanged: requestPaint()
            onStrokeWidthChanged: requestPaint()
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                ctx.strokeStyle = strokeColor;
                ctx.lineWidth = strokeWidth;
                ctx.lineCap = "round";
                ctx.beginPath();
                ctx.arc(width / 2, height / 2, (Math.min(width, height) - strokeWidth) / 2,
                        -Math.PI / 2, Math.PI, false);
                ctx.stroke();
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1100
            loops: Animation.Infinite
            running: control.running && control.visible
        }
    }
}
