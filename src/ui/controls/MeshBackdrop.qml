pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Solvane.Style

// The mesh style's backdrop: four glows placed from the top-left corner, blurred together.
// Loaded by SvStyleBackground for that style only.
Item {
    objectName: "backdropMesh"

    Item {
        id: blobs

        anchors.fill: parent
        visible: false
        // Never mirrored: the glows keep their places whatever the text direction.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Rectangle {
            anchors.fill: parent
            color: Style.theme.background
        }
        Repeater {
            model: Style.theme.meshBlobs

            Rectangle {
                required property var modelData

                x: modelData.left
                y: modelData.top
                width: modelData.diameter
                height: modelData.diameter
                radius: width / 2
                color: modelData.color
            }
        }
    }

    GE.GaussianBlur {
        anchors.fill: parent
        source: blobs
        // The effect's radius is about three deviations; its sample count is capped.
        deviation: Style.theme.meshBlurDeviation
        radius: Math.min(3 * Style.theme.meshBlurDeviation, 120)
        samples: 1 + 2 * Math.min(3 * Style.theme.meshBlurDeviation, 120)
        transparentBorder: false
        cached: true
    }
}
