pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Solvane.Style

// The soft-gradient style's backdrop: a diagonal from the top-left to the bottom-right
// corner. Loaded by SvStyleBackground for that style only.
Shape {
    id: root

    objectName: "backdropSoftGradient"

    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0
            y1: 0
            x2: root.width
            y2: root.height
            GradientStop { position: 0; color: Style.theme.background }
            GradientStop { position: 1; color: Style.theme.backdropSoftEnd }
        }
        startX: 0
        startY: 0
        PathLine { x: root.width; y: 0 }
        PathLine { x: root.width; y: root.height }
        PathLine { x: 0; y: root.height }
        PathLine { x: 0; y: 0 }
    }
}
