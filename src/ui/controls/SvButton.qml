pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Solvane.Style
import Solvane.Controls

// The themed push button: "filled" (accent face), "outlined" (thin border) or "text"
// (accent label only). `iconName` adds a glyph before the label.
T.Button {
    id: control

    property string kind: "filled"
    property string iconName
    // Shown on hover: what a click will do, for buttons whose label does not say it. A button
    // with only an icon says its accessible name.
    property string toolTip: control.text.length === 0 ? control.Accessible.name : ""

    readonly property bool filled: control.kind === "filled"
    readonly property bool outlined: control.kind === "outlined"
    readonly property color foreground: control.filled ? Style.theme.filledButtonForeground
                                      : control.outlined ? Style.theme.outlinedButtonForeground
                                      : Style.theme.textButtonForeground
    readonly property real density: Style.theme.densityVertical * 4

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding, 64)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    leftPadding: control.filled ? Style.theme.filledButtonPaddingH
               : control.outlined ? Style.theme.outlinedButtonPaddingH : 12
    rightPadding: control.leftPadding
    topPadding: Math.max(4, (control.filled ? Style.theme.filledButtonPaddingV
                           : control.outlined ? Style.theme.outlinedButtonPaddingV : 10) + control.density / 2)
    bottomPadding: control.topPadding
    spacing: 8
    opacity: control.enabled ? 1 : 0.45

    font.pixelSize: (control.filled ? Style.theme.filledButtonFontSize : 14) * Style.textScale
    font.weight: control.filled ? Style.theme.filledButtonFontWeight : 600
    font.letterSpacing: control.filled ? Style.theme.filledButtonLetterSpacing : 0

    // Centred, also when the button is stretched wider than its label.
    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        Row {
            id: label

            anchors.centerIn: parent
            spacing: control.spacing

            SvIcon {
                objectName: "buttonIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconName.length > 0
                name: control.iconName
                size: 18 * Style.textScale
                color: control.foreground
            }
            Text {
                objectName: "buttonLabel"
                anchors.verticalCenter: parent.verticalCenter
                visible: control.text.length > 0
                textFormat: Text.PlainText
                text: control.text
                font: control.font
                color: control.foreground
                elide: Text.ElideRight
            }
        }
    }

    SvToolTip {
        text: control.toolTip
    }

    background: Rectangle {
        implicitHeight: 40
        radius: control.filled ? Style.theme.filledButtonRadius : Style.theme.outlinedButtonRadius
        color: control.filled ? Style.theme.filledButtonBackground : "transparent"
        border.width: control.outlined ? Style.theme.outlinedButtonBorderWidth : 0
        border.color: Style.theme.outlinedButtonBorderColor

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.filled ? Qt.rgba(1, 1, 1, 0.14) : Style.theme.splash
            visible: control.down
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.filled ? Qt.rgba(1, 1, 1, 0.08) : Style.theme.highlight
            visible: control.hovered && !control.down
        }
        SvFocusRing {
            target: control
            cornerRadius: parent.radius
        }
    }
}
