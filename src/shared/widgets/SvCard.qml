pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Solvane.App

// A card drawn by the style's card look: fill, border and shadow from the theme, corner
// radius of the style. Children go inside the padding; edge-to-edge content (padding 0)
// rounds its own corners with `App.theme.cardRadius` (PosterImage takes a radius).
T.Frame {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 16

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
