import QtQuick
import QtQuick.Layouts
import Solvane.Shell

// A section title of the settings list: small capitals in the primary colour.
Text {
    property string title

    Layout.fillWidth: true
    Layout.topMargin: 20
    Layout.bottomMargin: 4
    leftPadding: 16
    rightPadding: 16
    text: title.toUpperCase()
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignLeft
    color: App.theme.primary
    font.pixelSize: 12 * App.textScale
    font.bold: true
    font.letterSpacing: 1
}
