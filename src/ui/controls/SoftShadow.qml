import QtQuick
import Qt5Compat.GraphicalEffects

// A soft shadow under a rounded rectangle, drawn analytically by one precompiled shader.
// A blurred drop shadow would copy the item into a texture of its own and build its blur
// shader while the program runs: slow to start and heavy in long grids of cards.
RectangularGlow {
    id: shadow

    // The rectangle that casts the shadow; the shadow follows its geometry and corners.
    property Item target
    property real offsetY: 0
    property real blur: 8

    x: target ? target.x : 0
    y: (target ? target.y : 0) + offsetY
    width: target ? target.width : 0
    height: target ? target.height : 0
    glowRadius: blur / 2
    spread: 0.15
    cornerRadius: (target && target.radius !== undefined ? target.radius : 0) + glowRadius
}
