pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Style
import Solvane.Controls
import Solvane.Screen

// The keys sheet (F1 or "?"): what the keys do on the screen shown, then on every screen,
// from a KeyGuide request. Long lists scroll inside the sheet, so it fits a short window.
BottomSheet {
    id: sheet

    readonly property var screenRows: sheet.request.details.screenRows || []
    readonly property var commonRows: sheet.request.details.commonRows || []

    objectName: "keysSheet"
    draggable: false
    maxFraction: 0.92

    ColumnLayout {
        width: parent.width
        spacing: 12

        Text {
            objectName: "keysTitle"
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: sheet.request.title
            textFormat: Text.PlainText
            color: Style.theme.textColor
            font.pixelSize: 20 * Style.textScale
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignLeft
        }

        Flickable {
            id: list

            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(table.implicitHeight, sheet.available * sheet.maxFraction - 150)
            contentWidth: width
            contentHeight: table.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: table

                width: list.width
                spacing: 4

                Repeater {
                    model: [sheet.screenRows, sheet.commonRows]

                    delegate: ColumnLayout {
                        id: section

                        required property var modelData
                        required property int index

                        Layout.fillWidth: true
                        Layout.bottomMargin: 8
                        visible: section.modelData.length > 0
                        spacing: 4

                        Text {
                            Layout.fillWidth: true
                            text: section.index === 0 ? qsTr("On this screen") : qsTr("Everywhere")
                            textFormat: Text.PlainText
                            color: Style.theme.primary
                            font.pixelSize: 13 * Style.textScale
                            font.weight: Font.DemiBold
                            horizontalAlignment: Text.AlignLeft
                        }
                        Repeater {
                            model: section.modelData

                            delegate: RowLayout {
                                id: keyRow

                                required property var modelData

                                objectName: "keyRow"
                                Layout.fillWidth: true
                                spacing: 16

                                Text {
                                    objectName: "keyRowKeys"
                                    Layout.preferredWidth: Math.round(150 * Style.textScale)
                                    text: keyRow.modelData.keys
                                    textFormat: Text.PlainText
                                    color: Style.theme.textColor
                                    font.pixelSize: 14 * Style.textScale
                                    font.weight: Font.DemiBold
                                    horizontalAlignment: Text.AlignLeft
                                }
                                Text {
                                    objectName: "keyRowAction"
                                    Layout.fillWidth: true
                                    text: keyRow.modelData.action
                                    textFormat: Text.PlainText
                                    color: Style.theme.mutedColor
                                    font.pixelSize: 14 * Style.textScale
                                    wrapMode: Text.Wrap
                                    horizontalAlignment: Text.AlignLeft
                                }
                            }
                        }
                    }
                }
            }
        }

        SvButton {
            id: closeButton

            objectName: "keysClose"
            Layout.alignment: Qt.AlignRight
            kind: "filled"
            text: sheet.request.acceptText
            // Closing answers nothing: the focus goes back where it was.
            onClicked: sheet.request.reject()
        }
    }

    // Enter closes it from the start; the list scrolls with the arrows.
    initialFocus: closeButton
}
