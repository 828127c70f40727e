pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Solvane.Style

// A card drawn by the style's card look: fill, border and shadow from the theme, corner
// radius of the style. Children go inside the padding; edge-to-edge content (padding 0)
// rounds its own corners with `Style.theme.cardRadius` (PosterImage takes a radius).
T.Frame {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 16

    background: Item {
        SoftShadow {
            target: face
            visible: Style.theme.cardElevation > 0
            offsetY: Style.theme.cardElevation / 2
            blur: Style.theme.cardElevation * 2
            color: Style.theme.cardShadowColor
        }
        Rectangle {
            id: face

            objectName: "cardFace"
            anchors.fill: parent
            radius: Style.theme.cardRadius
            color: Style.theme.cardColor
            border.width: Style.theme.cardBorderWidth
            border.color: Style.theme.cardBorderColor
        }
    }
}
