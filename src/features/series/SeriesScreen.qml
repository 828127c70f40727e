// Not "ComponentBehavior: Bound": CatalogueView instantiates the delegate from its own file.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Controls
import Solvane.Features.Series
import Solvane.Screen

// The series tab. Everything it shows comes from SeriesController; this file lays it out.
Item {
    id: screen

    SeriesController {
        id: seriesTab
    }

    // A search's "See all": the tab shows what matches the same words.
    function searchFor(words: string) {
        seriesTab.search.text = words;
        seriesTab.search.submit();
    }

    ScreenHost {
        controller: seriesTab
    }

    EmptyState {
        objectName: "noProfileState"
        anchors.fill: parent
        visible: !seriesTab.hasProfile
        icon: "avatar-default-symbolic"
        title: qsTr("No profile selected")
        message: qsTr("Add or select an IPTV profile to browse your series library.")
        GradientButton {
            objectName: "manageProfilesButton"
            label: App.strings.t("my_profiles")
            iconName: "tv"
            pressAction: () => seriesTab.manageProfiles()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 12
        spacing: 4
        visible: seriesTab.hasProfile

        SearchField {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            search: seriesTab.search
            placeholderText: qsTr("Search series")
        }

        CategoryChips {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.preferredHeight: 46
            visible: seriesTab.categories.categoryCount > 0
            choice: seriesTab.categories
            allLabel: App.strings.t("all") !== "all" ? App.strings.t("all") : qsTr("All")
            emptyNameLabel: "\u2014"
            onChosen: (row) => seriesTab.selectCategoryRow(row)
        }

        CatalogueView {
            id: grid
            objectName: "seriesGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 8
            Layout.leftMargin: 12
            records: seriesTab.series
            columns: seriesTab.columnsFor(screen.width)
            // Cards are 0.6 as wide as tall, 12 apart across and 14 down.
            readonly property real cardWidth: Math.floor(grid.width / Math.max(1, grid.columns)) - 12
            cellHeight: grid.cardWidth / 0.6 + 14
            emptyIcon: "view-list-details"
            countText: seriesTab.series.total >= 0 ? qsTr("%Ln series", "", seriesTab.series.total) : ""
            emptyTitle: seriesTab.emptyTitle
            emptyMessage: seriesTab.emptyMessage
            refreshAction: () => seriesTab.refreshAll()
            delegate: FocusScope {
                id: cell
                required property int index
                required property string title
                required property string poster
                required property var year
                width: GridView.view.cellWidth
                height: GridView.view.cellHeight
                SeriesCard {
                    focus: true
                    width: cell.width - 12
                    height: cell.height - 14
                    title: cell.title
                    poster: cell.poster
                    year: cell.year
                    onTapped: seriesTab.openSeries(cell.index)
                }
            }
        }
    }
}
