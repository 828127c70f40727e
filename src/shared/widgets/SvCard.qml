pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Solvane.App

// A card drawn by the style's card look: fill, border and shadow from the theme, corner
// radius of the style. Children go inside the padding; with `clipToShape` (for edge-to-edge
// content such as a poster, usually with padding 0) they are clipped to the rounded shape.
T.Frame {
    id: control

    property bool clipToShape: false

    padding: 16
    contentItem.layer.enabled: control.clipToShape
    contentItem.layer.effect: OpacityMask {
        maskSource: shape
    }

    Rectangle {
        id: shape

        parent: control
        x: control.leftPadding
        y: control.topPadding
        width: control.availableWidth
        height: control.availableHeight
        radius: Math.max(0, App.theme.cardRadius - Math.min(control.leftPadding, control.topPadding))
        visible: false
    }

    background: Item {
        DropShadow {
            anchors.fill: face
            source: face
            visible: App.theme.cardElevation > 0
            horizontalOffset: 0
            verticalOffset: App.theme.cardElevation / 2
            radius: App.theme.cardElevation * 2
            samples: 1 + 4 * App.theme.cardElevation
            color: App.theme.cardShadowColor
            transparentBorder: true
        }
        Rectangle {
            id: face

            objectName: "cardFace"
            anchors.fill: parent
            radius: App.theme.cardRadius
            color: App.theme.cardColor
            border.width: App.theme.cardBorderWidth
            border.color: App.theme.cardBorderColor
        }
    }
}
