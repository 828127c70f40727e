pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Solvane.Style

// A tool tip in the style's colours: declared inside the control it explains, it shows while
// that control is hovered (after a short delay) and says what a click will do.
T.ToolTip {
    id: tip

    x: parent ? (parent.width - tip.implicitWidth) / 2 : 0
    y: -tip.implicitHeight - 6
    visible: tip.parent !== null && tip.parent.hovered === true && tip.text.length > 0
    delay: 600
    timeout: 8000
    margins: 6
    padding: 8
    leftPadding: 10
    rightPadding: 10
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    contentItem: Text {
        objectName: "toolTipText"
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13 * Style.textScale
        color: Style.theme.messageBarTextColor
    }
    background: Rectangle {
        radius: 6
        color: Style.theme.messageBarBackground
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
}
