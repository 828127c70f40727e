import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Solvane.Shell
import Solvane.Controls

// One style drawn small with the accent in use: its background, a mini card in its card
// look, its name and tagline; the current one is ringed in the accent with a check.
T.AbstractButton {
    id: card

    property var style
    property color accent
    property bool current

    objectName: "stylePreview_" + (card.style ? card.style.key : "")
    implicitHeight: 92
    Accessible.name: card.style ? card.style.name : ""

    background: Rectangle {
        radius: 16
        color: card.hovered ? App.theme.highlight : "transparent"
        border.width: card.current ? 2 : 1
        border.color: card.current ? card.accent : Qt.rgba(1, 1, 1, 0.12)

        // Inside the card's edge: the sheet's list clips at the cards' sides.
        SvFocusRing {
            target: card
            gap: 0
            cornerRadius: parent.radius
        }
    }

    contentItem: RowLayout {
        spacing: 16

        Item {
            Layout.leftMargin: 12
            implicitWidth: 92
            implicitHeight: 68

            Rectangle {
                id: swatch

                anchors.fill: parent
                radius: 12
                clip: true
                color: card.style.background
                gradient: card.style.bgStyle === "gradient" || card.style.bgStyle === "softGradient" ? fill : null

                Gradient {
                    id: fill
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: card.style.background }
                    GradientStop { position: 1; color: Qt.tint(card.style.background, Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.2)) }
                }
                Rectangle {
                    visible: card.style.bgStyle === "mesh"
                    x: 10
                    y: 10
                    width: 46
                    height: 46
                    radius: 23
                    color: card.accent
                    opacity: 0.6
                }
            }
            Item {
                anchors.centerIn: parent
                width: 54
                height: 40

                DropShadow {
                    anchors.fill: mini
                    source: mini
                    visible: card.style.cardStyle === "elevated" || card.style.cardStyle === "soft"
                    verticalOffset: card.style.cardStyle === "soft" ? 3 : 2
                    radius: card.style.cardStyle === "soft" ? 8 : 6
                    samples: 17
                    color: card.style.cardStyle === "soft" ? Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.3)
                                                            : Qt.rgba(0, 0, 0, 0.38)
                    transparentBorder: true
                }
                Rectangle {
                    id: mini

                    anchors.fill: parent
                    radius: 0.6 * card.style.radius
                    color: card.style.cardStyle === "glass" ? Qt.rgba(card.style.card.r, card.style.card.g, card.style.card.b, 0.6)
                                                            : card.style.card
                    border.width: card.style.cardStyle === "glass" || card.style.cardStyle === "flat" ? 1
                                : card.style.cardStyle === "bordered" ? 1.2 : 0
                    border.color: card.style.cardStyle === "glass" ? Qt.rgba(1, 1, 1, 0.24)
                                : card.style.cardStyle === "bordered" ? card.accent : Qt.rgba(0, 0, 0, 0.12)

                    Rectangle {
                        x: 6
                        y: parent.height - 6 - height
                        width: 22
                        height: 5
                        radius: 3
                        color: card.accent
                    }
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: card.style.name
                textFormat: Text.PlainText
                color: App.theme.textColor
                font.pixelSize: 16 * App.textScale
                font.bold: true
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                Layout.fillWidth: true
                text: card.style.tagline
                textFormat: Text.PlainText
                color: App.theme.mutedColor
                font.pixelSize: 13 * App.textScale
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
        SvIcon {
            Layout.rightMargin: 16
            visible: card.current
            name: "object-select-symbolic"
            size: 24
            color: card.accent
        }
    }
}
