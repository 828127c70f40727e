pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as GE
import Solvane.Style

// The backdrop of the current style behind every page, with the page (its children) in
// front, both filling the space given. Switches at once when the style changes.
Item {
    id: root

    // The page shown in front of the backdrop.
    default property alias content: pageHolder.data

    readonly property string bgStyle: Style.theme.bgStyle

    // Carbon's grid sits beneath the opaque fill, like the pages hide it for solid styles.
    Canvas {
        id: grid

        objectName: "backdropGrid"
        anchors.fill: parent
        visible: Style.theme.showGrid
        property color lineColor: Style.theme.gridColor
        property real step: Style.theme.gridStep
        onLineColorChanged: requestPaint()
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

    // gradient: a faint band of the accent at 45 % of the height.
    Rectangle {
        objectName: "backdropGradient"
        anchors.fill: parent
        visible: root.bgStyle === "gradient"
        gradient: Gradient {
            GradientStop { position: 0; color: Style.theme.background }
            GradientStop { position: 0.45; color: Style.theme.backdropMiddle }
            GradientStop { position: 1; color: Style.theme.background }
        }
    }

    // solid: a plain fill.
    Rectangle {
        objectName: "backdropSolid"
        anchors.fill: parent
        visible: root.bgStyle === "solid"
        color: Style.theme.background
    }

    // softGradient: diagonal from the top-left to the bottom-right corner.
    Shape {
        objectName: "backdropSoftGradient"
        anchors.fill: parent
        visible: root.bgStyle === "softGradient"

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

    // mesh: four glows placed from the top-left corner, blurred together. Built only for
    // the mesh style: the blur makes its shader while the program runs, which costs start-up.
    Loader {
        anchors.fill: parent
        active: root.bgStyle === "mesh"
        sourceComponent: Component {
            Item {
                objectName: "backdropMesh"
                anchors.fill: parent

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
        }
    }

    Item {
        id: pageHolder

        objectName: "backdropPage"
        anchors.fill: parent
    }
}
