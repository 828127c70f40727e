import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Solvane.Shell
import Solvane.Screen
import Solvane.Controls

// The accent colours, then the five styles as small live previews (the accents first, so that
// they show in a short window too; the previews scroll). Opens at 85 % of the window and drags
// up to 95 %; a choice applies at once and the sheet stays open.
BottomSheet {
    id: sheet

    readonly property var controller: sheet.request.details.controller

    objectName: "stylePicker"
    openFraction: 0.85
    minFraction: 0.5
    maxFraction: 0.95

    Flickable {
        id: flick

        anchors.fill: parent
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: SvScrollBar {}

        ColumnLayout {
            id: content

            width: flick.width
            spacing: 12
            // Up and down through the styles, left and right through the accents.
            ArrowKeys.orientation: Qt.Vertical

            Text {
                Layout.fillWidth: true
                text: sheet.request.title
                textFormat: Text.PlainText
                color: App.theme.textColor
                font.pixelSize: 20 * App.textScale
                font.bold: true
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                Layout.fillWidth: true
                text: sheet.request.text
                textFormat: Text.PlainText
                color: App.theme.mutedColor
                wrapMode: Text.Wrap
                font.pixelSize: 14 * App.textScale
                horizontalAlignment: Text.AlignLeft
            }

            Text {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: qsTr("Accent colour")
                textFormat: Text.PlainText
                color: App.theme.textColor
                font.pixelSize: 16 * App.textScale
                font.bold: true
                horizontalAlignment: Text.AlignLeft
            }
            Flow {
                Layout.fillWidth: true
                spacing: 14
                ArrowKeys.orientation: Qt.Horizontal

                AccentDot {
                    objectName: "accentDefault"
                    colour: {
                        const key = sheet.controller.themeKey;
                        const styles = App.theme.catalogue;
                        for (let i = 0; i < styles.length; ++i)
                            if (styles[i].key === key)
                                return styles[i].accent;
                        return App.theme.accent;
                    }
                    label: qsTr("Default")
                    selected: !sheet.controller.hasAccentOverride
                    onClicked: sheet.controller.clearAccent()
                }
                Repeater {
                    model: sheet.controller.accentPalette

                    delegate: AccentDot {
                        required property var modelData
                        required property int index

                        objectName: "accent" + index
                        colour: modelData
                        selected: sheet.controller.hasAccentOverride
                                  && Qt.colorEqual(sheet.controller.accentOverride, modelData)
                        onClicked: sheet.controller.chooseAccent(modelData)
                    }
                }
            }
            Repeater {
                model: App.theme.catalogue

                delegate: StylePreviewCard {
                    required property var modelData

                    Layout.fillWidth: true
                    style: modelData
                    accent: sheet.controller.previewAccent
                    current: sheet.controller.themeKey === modelData.key
                    onClicked: sheet.controller.chooseTheme(modelData.key)
                }
            }

        }
    }
}
