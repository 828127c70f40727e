pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Style

// The backdrop of the current style behind every page, with the page (its children) in
// front, both filling the space given. Switches at once when the style changes.
//
// Only the current style's layers are built. The grid, the diagonal and the mesh come from
// files of their own, so the canvas, shapes and effects they need load when a style first
// uses them, not before the first frame of every start. (A Loader given a component written
// inline here refuses to build it: the component is bound to this file's context.)
Item {
    id: root

    // The page shown in front of the backdrop.
    default property alias content: pageHolder.data

    readonly property string bgStyle: Style.theme.bgStyle

    // Carbon's grid sits beneath the opaque fill, like the pages hide it for solid styles.
    Loader {
        anchors.fill: parent
        active: Style.theme.showGrid
        source: "GridBackdrop.qml"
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
    Loader {
        anchors.fill: parent
        active: root.bgStyle === "softGradient"
        source: "SoftGradientBackdrop.qml"
    }

    // mesh: four glows placed from the top-left corner, blurred together. Built only for
    // the mesh style: the blur makes its shader while the program runs, which costs start-up.
    Loader {
        anchors.fill: parent
        active: root.bgStyle === "mesh"
        source: "MeshBackdrop.qml"
    }

    Item {
        id: pageHolder

        objectName: "backdropPage"
        anchors.fill: parent
    }
}
