pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Solvane.App

// The themed push button: "filled" (accent face), "outlined" (thin border) or "text"
// (accent label only). `iconName` adds a glyph before the label.
T.Button {
    id: control

    property string kind: "filled"
    property string iconName

    readonly property bool filled: control.kind === "filled"
    readonly property bool outlined: control.kind === "outlined"
    readonly property color foreground: control.filled ? App.theme.filledButtonForeground
                                      : control.outlined ? App.theme.outlinedButtonForeground
                                      : App.theme.textButtonForeground
    readonly property real density: App.theme.densityVertical * 4

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding, 64)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    leftPadding: control.filled ? App.theme.filledButtonPaddingH
               : control.outlined ? App.theme.outlinedButtonPaddingH : 12
    rightPadding: control.leftPadding
    topPadding: Math.max(4, (control.filled ? App.theme.filledButtonPaddingV
                           : control.outlined ? App.theme.outlinedButtonPaddingV : 10) + control.density / 2)
    bottomPadding: control.topPadding
    spacing: 8
    opacity: control.enabled ? 1 : 0.45

    font.pixelSize: (control.filled ? App.theme.filledButtonFontSize : 14) * App.textScale
    font.weight: control.filled ? App.theme.filledButtonFontWeight : 600
    font.letterSpacing: control.filled ? App.theme.filledButtonLetterSpacing : 0

    contentItem: Row {
        spacing: control.spacing

        SvIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.iconName.length > 0
            name: control.iconName
            size: 18 * App.textScale
            color: control.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: control.text
            font: control.font
            color: control.foreground
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        implicitHeight: 40
        radius: control.filled ? App.theme.filledButtonRadius : App.theme.outlinedButtonRadius
        color: control.filled ? App.theme.filledButtonBackground : "transparent"
        border.width: control.outlined ? App.theme.outlinedButtonBorderWidth : 0
        border.color: App.theme.outlinedButtonBorderColor

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.filled ? Qt.rgba(1, 1, 1, 0.14) : App.theme.splash
            visible: control.down
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.filled ? Qt.rgba(1, 1, 1, 0.08) : App.theme.highlight
            visible: (control.hovered || control.visualFocus) && !control.down
        }
    }
}
