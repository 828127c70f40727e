pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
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

        Shape {
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4

            ShapePath {
                strokeColor: Style.theme.progress
                strokeWidth: control.strokeWidth
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap

                PathAngleArc {
                    centerX: spinner.width / 2
                    centerY: spinner.height / 2
                    radiusX: (spinner.width - control.strokeWidth) / 2
                    radiusY: (spinner.height - control.strokeWidth) / 2
                    startAngle: -90
                    sweepAngle: 270
                }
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
