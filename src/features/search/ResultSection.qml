import QtQuick
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Screen
import Solvane.Controls

// One kind of hits: "<kind> · <count>" ("Live TV · 20 of 164") above a grid that does not
// scroll by itself (the page does), or "No matches"; "See all" when there are more than shown.
ColumnLayout {
    id: section

    required property PagedListModel records
    property string kindName
    // "20 of 164": the controller's countText for this kind.
    property string countText
    property bool hasMore: false
    property var seeAllAction: null
    property real maxTileWidth: 160
    property real tileHeight: 250
    property Component delegate

    readonly property int columns: Math.max(1, Math.ceil((grid.width + 12) / (section.maxTileWidth + 12)))
    readonly property real tileWidth: Math.floor((grid.width - (section.columns - 1) * 12) / section.columns)

    spacing: 6

    SectionHeader {
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        title: qsTr("%1 · %2").arg(section.kindName).arg(section.countText)
        seeAllAction: section.hasMore ? section.seeAllAction : null
    }
    Text {
        objectName: "noMatches"
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.fillWidth: true
        visible: section.records.count === 0
        horizontalAlignment: Text.AlignLeft
        text: qsTr("No matches")
        color: App.theme.textColor
        opacity: 0.5
    }
    Grid {
        id: grid

        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        visible: section.records.count > 0
        columns: section.columns
        columnSpacing: 12
        rowSpacing: 14

        Repeater {
            model: section.records
            delegate: section.delegate
        }
    }
}
