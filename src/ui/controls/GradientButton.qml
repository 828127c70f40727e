pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Solvane.Style

// The main call to action: a primary-to-secondary gradient face with a soft glow, a white
// icon and label. Without `pressAction` it keeps its look but ignores presses (callers
// running a long operation pass none and a label such as "Saving…").
T.AbstractButton {
    id: control

    property string label
    property string iconName
    // Called on a press; null means the button does not react.
    property var pressAction: null
    // Stretch to the full width given instead of hugging the content.
    property bool expand: false

    readonly property bool active: typeof control.pressAction === "function"

    text: control.label
    enabled: control.active
    focusPolicy: control.active ? Qt.StrongFocus : Qt.NoFocus
    Layout.fillWidth: control.expand

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    leftPadding: 22
    rightPadding: 22
    topPadding: 15
    bottomPadding: 15

    font.pixelSize: 15 * Style.textScale
    font.weight: 700

    onClicked: control.pressAction()

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row

            anchors.centerIn: parent
            spacing: 10

            SvIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconName.length > 0
                name: control.iconName
                size: 20
                color: "white"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: control.label
                font: control.font
                color: "white"
            }
        }
    }

    background: Item {
        implicitHeight: 48

        SoftShadow {
            target: face
            offsetY: 6
            blur: 18
            color: Qt.rgba(Style.theme.primary.r, Style.theme.primary.g, Style.theme.primary.b, 0.35)
        }
        Rectangle {
            id: face

            anchors.fill: parent
            radius: 14
            // From the primary colour at the start to the secondary at the end, in either
            // reading direction.
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: control.mirrored ? 1 : 0; color: Style.theme.primary }
                GradientStop { position: control.mirrored ? 0 : 1; color: Style.theme.secondary }
            }

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Qt.rgba(1, 1, 1, control.down ? 0.16 : 0.08)
                visible: control.down || control.hovered
            }
        }
        SvFocusRing {
            target: control
            cornerRadius: face.radius
        }
    }
}
