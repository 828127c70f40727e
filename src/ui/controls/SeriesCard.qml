pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.Style

// One series as a poster card: the poster filling the space above the title (or
// "Untitled") and the year. Reused wherever series are listed:
//   SeriesCard { width: 150; height: 250; title: ...; poster: ...; year: ...
//                onTapped: controller.openSeries(index) }
// `year` is undefined (or null) when the series has none.
Item {
    id: card

    required property string title
    required property string poster
    property var year

    signal tapped()

    // Enter or Space on the focused card (a list's current one, or one reached by Tab).
    function activate() {
        card.tapped();
    }
    SvFocusRing {
        target: card
        cornerRadius: Style.theme.cardRadius
    }

    readonly property bool hasYear: card.year !== undefined && card.year !== null && card.year !== ""

    objectName: "seriesCard"
    implicitWidth: 150
    implicitHeight: 250

    PosterImage {
        id: posterImage
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: textColumn.top
        anchors.bottomMargin: 6
        posterWidth: card.width
        posterHeight: Math.max(0, card.height - textColumn.height - 6)
        radius: 12
        url: card.poster
        fallbackIcon: "view-list-details"
    }

    ColumnLayout {
        id: textColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 2

        Text {
            objectName: "seriesCardTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: card.title.length > 0 ? card.title : qsTr("Untitled")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Style.theme.textColor
            font.pixelSize: Math.round(13 * Style.textScale)
            font.weight: Font.DemiBold
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            visible: card.hasYear
            text: card.hasYear ? Style.strings.number(card.year) : ""
            textFormat: Text.PlainText
            maximumLineCount: 1
            color: Style.theme.textColor
            opacity: 0.6
            font.pixelSize: Math.round(12 * Style.textScale)
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }
}
